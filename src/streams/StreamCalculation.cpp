#include "streams/StreamCalculation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/Messages.h"
#include "oswin/Variant.h"

using namespace FenwixEnums;
using streams::IsSet;
using streams::kEmpty;
using streams::Product;

namespace {
constexpr int kAbsent = PhaseInfo::kInactive;
constexpr int kPresent = PhaseInfo::kCalculated;

bool IsPresent(const PhaseInfo* ph) {
    return ph && ph->GetState() != kAbsent && ph->GetPhaseType() != NoPhaseType;
}

// Whether a phase record answers a search for a phase type: liquid 1 stands
// for any liquid (the first, then the second or aqueous one), as a result
// with two liquids is read liquid by liquid.
bool OfType(const PhaseInfo* ph, int type) {
    if (!ph) return false;
    return type == Liquid1 ? IsLiquidPhaseType(ph->GetPhaseType()) : ph->GetPhaseType() == type;
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction

StreamCalculation::StreamCalculation() {
    CommonConstructor();
    myFlashControl = new FlashControl();
    myFlashControl->SetMonitorFlag(1);
    myFlashControl->Reset(1);
}

StreamCalculation::~StreamCalculation() {
    delete myFlashControl;
    delete myFlashInfo;
}

void StreamCalculation::CommonConstructor() {
    myFlashInfo = nullptr;
    myNumberOfPhases = 0;
    myPhaseCount = 1;
    myLumpedPhaseCount = 1;
    myFeedMoleFlow = myFeedMassFlow = myFeedLiqVolFlow = kEmpty;
    mySinglePhaseType = NoPhaseType;
    myFlashType = DefaultFlash;
    myStatus = Incomplete;
    myStatusText = "IncompleteQuarnStream";
    myCalculateProperties = 1;
    myIgnore = 0;
}

bool StreamCalculation::TakeFeedAsTheOnePhase() {
    if (MaximumPhases() != 1 || mySinglePhaseType == NoPhaseType || !Phase(1)) return false;
    PhaseInfo* feed = Phase(0);
    PhaseInfo* one = Phase(1);
    one->SetTemperature(feed->GetTemperature());
    one->SetPressure(feed->GetPressure());
    if (!one->HasOtherProps()) one->CreateOtherProps();
    one->PhaseProperty(Enthalpy, feed->PhaseProperty(Enthalpy));
    one->PhaseProperty(Entropy, feed->PhaseProperty(Entropy));
    const unsigned n = std::min(feed->GetCount(), one->GetCount());
    if (n > 0) std::memcpy(one->GetComposition(), feed->GetComposition(), n * sizeof(double));
    feed->SetPhaseFraction(1.0);
    one->SetPhaseFraction(1.0);
    one->SetPhaseType(mySinglePhaseType);
    one->SetState(kPresent);
    myStatus = Solved;
    myStatusText = "SolvedQuarnStream";
    return true;
}

bool StreamCalculation::MonitorFlash() const {
    return myFlashControl && myFlashControl->GetMonitorFlag() != 0;
}

int StreamCalculation::MaximumPhases() const {
    return myFlashControl ? myFlashControl->getMaxPhases(0) : 3;
}

int StreamCalculation::AllowedLiquidPhases() {
    return myFlashControl ? myFlashControl->getMaxLiqPhases() : 0;
}

PropertyPackage* StreamCalculation::GetPropertyPackage() const {
    FluidPackage* fp = GetMyFluidPackage();
    return fp ? fp->GetPropertyPackage() : nullptr;
}

PhaseInfo* StreamCalculation::Phase(int p) const {
    if (!myFlashInfo || p < 0 || p > myNumberOfPhases) return nullptr;
    return myFlashInfo->GetPhase(p);
}

double StreamCalculation::Stored(int p, MajorProperty m) const {
    const PhaseInfo* ph = Phase(p);
    return ph ? ph->PhaseProperty(m) : kEmpty;
}

// ---------------------------------------------------------------------------
// Flash

QuarnFlashStatus StreamCalculation::RunFlashManager() {
    FluidPackage* fp = GetMyFluidPackage();
    FlashManager* manager = fp ? fp->GetFlashManager() : nullptr;
    if (!manager || !myFlashInfo) return FlashOtherFailure;
    const QuarnFlashStatus status = manager->Execute(myFlashType, myFlashInfo, myFlashControl);
    if (status != FlashSucceeded) myFlashFailure = manager->LastFailure();
    return status;
}

void StreamCalculation::RecordFlashFailure(QuarnFlashStatus status, FlashFailureKind kind) {
    myStatus = FlashFailed;
    myStatusText = "QuarnFlashFailed";
    // The driver's own account where it gave one for this flash; a result
    // the stream refuses, or a flash run elsewhere, is told from its status.
    if (myFlashFailure.IsEmpty() || kind != FlashFailureKind::ByStatus)
        myFlashFailure = FlashFailureText(myFlashType, myFlashInfo, status, kind);
}

bool StreamCalculation::ExecuteFlash(const QuarnFlashType& type, bool keepPhases) {
    if (myIgnore) return true;
    if (type != DefaultFlash) myFlashType = type;
    // Without phase records there is nothing to flash (no components).
    if (!myFlashInfo || myNumberOfPhases < 1) {
        myStatus = Incomplete;
        myStatusText = "NoComponentsInFluidPackage";
        return false;
    }
    if (keepPhases)
        myFlashInfo->SetSpecPhaseType(Vapour);
    else
        myFlashInfo->ResetFlashInfo();
    if (PropertyInfo* info = GetPropertyInfo()) info->ResetStateWord();

    if (TakeFeedAsTheOnePhase()) {
        CalculatePhaseProperties();
        return true;
    }

    myFlashFailure = Text();
    const QuarnFlashStatus status = RunFlashManager();
    if (status != FlashSucceeded) {
        RecordFlashFailure(status, FlashFailureKind::ByStatus);
        myPhaseCount = myLumpedPhaseCount = 1;
        return false;
    }
    myStatus = Solved;
    myStatusText = "SolvedQuarnStream";
    CalculatePhaseProperties();
    RestrictNumbLiquidPhases();
    return true;
}

bool StreamCalculation::PTFlash(double P, double T, bool keepPhases) {
    if (!GetMyFluidPackage() || !myFlashInfo) return false;
    PhaseInfo* feed = Phase(0);
    feed->SetPressure(P);
    feed->SetTemperature(IsSet(T) ? T + 273.15 : kEmpty);
    return ExecuteFlash(QuarnFlashType::PTFlash, keepPhases);
}

bool StreamCalculation::PHFlash(double P, double H, bool keepPhases) {
    if (!GetMyFluidPackage() || !myFlashInfo) return false;
    PhaseInfo* feed = Phase(0);
    feed->PhaseProperty(Enthalpy, H);
    feed->SetPressure(P);
    return ExecuteFlash(QuarnFlashType::PHFlash, keepPhases);
}

bool StreamCalculation::PVFlash(double P, double VF, bool) {
    if (!GetMyFluidPackage() || !myFlashInfo || myNumberOfPhases < 1) return false;
    PhaseInfo* vapour = Phase(1);
    vapour->SetPhaseType(Vapour);
    vapour->SetPhaseFraction(VF);
    Phase(0)->SetPressure(P);
    return ExecuteFlash(QuarnFlashType::PVFlash, true);
}

bool StreamCalculation::BubbleTemperatureFlash(double P, bool keepPhases) {
    if (!GetMyFluidPackage() || !myFlashInfo) return false;
    Phase(0)->SetPressure(P);
    return ExecuteFlash(BubblePointPFlash, keepPhases);
}

// ---------------------------------------------------------------------------
// Phase records

void StreamCalculation::AllocatePhases() {
    if (!GetMyFluidPackage()) return;
    const int M = std::max(MaximumPhases(), 1);
    const int n = NumberOfComponents();
    if (n < 1) {
        DeletePhases();
        myNumberOfPhases = 0;
        return;
    }
    auto* fresh = new FlashInfo(GetPropertyInfo(), M);
    if (myFlashInfo) {
        PhaseInfo* oldFeed = myFlashInfo->GetPhase(0);
        PhaseInfo* newFeed = fresh->GetPhase(0);
        if (oldFeed && static_cast<int>(oldFeed->GetCount()) == n &&
            static_cast<int>(newFeed->GetCount()) == n) {
            *newFeed = *oldFeed;
        } else if (oldFeed) {
            newFeed->SetPressure(oldFeed->GetPressure());
            newFeed->SetTemperature(oldFeed->GetTemperature());
            newFeed->SetPhaseFraction(oldFeed->GetPhaseFraction());
            newFeed->PhaseProperty(Enthalpy, oldFeed->PhaseProperty(Enthalpy));
            newFeed->PhaseProperty(Entropy, oldFeed->PhaseProperty(Entropy));
        }
    }
    delete myFlashInfo;
    myFlashInfo = fresh;
    myNumberOfPhases = M;
}

void StreamCalculation::DeletePhases() {
    delete myFlashInfo;
    myFlashInfo = nullptr;
}

void StreamCalculation::SetMaximumPhases(const int& n) {
    // The setter marks the setting as specified and, with a COM flash control,
    // writes it there; a refused write is reported and the status restored.
    myFlashControl->setMaxPhases(n);
    if (n != myNumberOfPhases && n >= 1) ReallocatePhases();
}

void StreamCalculation::ReallocatePhases() {
    AllocatePhases();
}

// ---------------------------------------------------------------------------
// Phase properties

void StreamCalculation::CalculatePhaseProperties() {
    if (!GetMyFluidPackage() || !myFlashInfo) return;
    PhaseInfo* feed = Phase(0);
    PropertyPackage* pp = GetPropertyPackage();
    PropertyInfo* info = GetPropertyInfo();
    if (myCalculateProperties && feed->HasOtherProps() && pp && info) {
        double* saved = info->GetComposition();
        std::vector<PhaseInfo*> done;
        for (int i = 1; i <= myNumberOfPhases; ++i) {
            PhaseInfo* ph = Phase(i);
            double* x = ph->GetComposition();
            if (!IsPresent(ph) || !IsSet(ph->GetTemperature()) || !IsSet(ph->GetPressure()) || !x || !IsSet(x[0]) ||
                static_cast<int>(ph->GetCount()) != info->GetNC())
                continue;
            info->SetTemperature(ph->GetTemperature());
            info->SetPressure(ph->GetPressure());
            info->SetComposition(x);
            if (!ph->HasOtherProps()) ph->CreateOtherProps();
            const auto type = static_cast<Phases>(ph->GetPhaseType());
            for (int m = 0; m < NumberOfMajorProperties; ++m) {
                const auto prop = static_cast<MajorProperty>(m);
                if (PhaseInfo::PropIdx(prop) < 0 || IsSet(ph->PhaseProperty(prop))) continue;
                // Surface tension is the liquid's, against its vapour; a
                // vapour phase has none of its own and is not asked for it.
                if (prop == SurfaceTension && type == Vapour) continue;
                ph->PhaseProperty(prop, pp->CalcProperty(type, prop, info));
            }
            done.push_back(ph);
        }
        // The bulk values are the fraction-weighted means of the phases.
        if (!done.empty()) feed->CombineProperties(static_cast<int>(done.size()), done.data(), -32767);
        info->SetComposition(saved);
    }

    myPhaseCount = 1;
    bool anyPresent = false;
    double vf = kEmpty;
    for (int i = 1; i <= myNumberOfPhases; ++i) {
        const PhaseInfo* ph = Phase(i);
        if (IsPresent(ph)) {
            ++myPhaseCount;
            anyPresent = true;
        }
        if (ph->GetPhaseType() == Vapour && IsSet(ph->GetPhaseFraction())) vf = ph->GetPhaseFraction();
    }
    if (!IsSet(vf) && anyPresent) vf = 0.0;
    feed->SetPhaseFraction(vf);
    myLumpedPhaseCount = myPhaseCount;
}

bool StreamCalculation::RestrictNumbLiquidPhases() {
    if (!GetMyFluidPackage() || !myFlashInfo) return false;
    const int L = AllowedLiquidPhases();
    const int M = MaximumPhases();
    if (L >= M || L < 1) return false;
    std::vector<int> liquids;
    for (int i = 1; i <= myNumberOfPhases; ++i) {
        const PhaseInfo* ph = Phase(i);
        if (ph->GetState() != kAbsent && IsLiquidPhaseType(ph->GetPhaseType())) liquids.push_back(i);
    }
    if (static_cast<int>(liquids.size()) <= L) return false;
    PhaseInfo* target = Phase(liquids[static_cast<size_t>(L) - 1]);
    PropertyPackage* pp = GetPropertyPackage();
    PropertyInfo* info = GetPropertyInfo();
    for (size_t k = static_cast<size_t>(L); k < liquids.size(); ++k) {
        PhaseInfo* merged = Phase(liquids[k]);
        *target += *merged;
        // Properties that do not mix linearly are calculated for the lumped
        // liquid afresh.
        if (myCalculateProperties) {
            if (!target->HasOtherProps()) target->CreateOtherProps();
            for (MajorProperty m : {SpeedOfSound, JouleThomson, SurfaceTension})
                target->PhaseProperty(m, target->CalcMajorProperty(pp, info, m));
        }
        merged->SetPhaseFraction(0.0);
        merged->SetState(kAbsent);
        --myLumpedPhaseCount;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Feed compositions

void StreamCalculation::SetFeedComposition(const double* x) {
    const int n = NumberOfComponents();
    PhaseInfo* feed = Phase(0);
    if (!x || n < 1 || !feed || static_cast<int>(feed->GetCount()) < n) return;
    std::memcpy(feed->GetComposition(), x, static_cast<size_t>(n) * sizeof(double));
}

void StreamCalculation::SetFeedComposition(const StreamCalculation* a, const StreamCalculation* b, double f) {
    const int n = NumberOfComponents();
    PhaseInfo* feed = Phase(0);
    if (n < 1 || !feed || !a || !b || !IsSet(f)) return;
    auto fractionOf = [](const StreamCalculation* s, int i) {
        const PhaseInfo* sf = s->Phase(0);
        if (!sf || i >= s->NumberOfComponents() || i >= static_cast<int>(sf->GetCount())) return 0.0;
        const double v = sf->GetComposition()[i];
        return IsSet(v) ? v : 0.0;
    };
    std::vector<double> x(static_cast<size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        x[i] = f * fractionOf(a, i) + (1.0 - f) * fractionOf(b, i);
        sum += x[i];
    }
    for (int i = 0; i < n; ++i) feed->GetComposition()[i] = sum == 0.0 ? kEmpty : x[i] / sum;
}

void StreamCalculation::SetFeedComposition(const StreamCalculation* s, const int& p1, const int& p2, double f) {
    const int n = NumberOfComponents();
    PhaseInfo* feed = Phase(0);
    if (n < 1 || !feed || !s) return;
    const PhaseInfo* y = s->Phase(p1);
    if (!y || !y->GetComposition()) return;
    const PhaseInfo* z = (IsSet(f) && f != 1.0) ? s->Phase(p2) : nullptr;
    const int count = std::min(n, static_cast<int>(y->GetCount()));
    for (int i = 0; i < count; ++i) {
        const double yi = y->GetComposition()[i];
        if (z && z->GetComposition() && i < static_cast<int>(z->GetCount()))
            feed->GetComposition()[i] = f * yi + (1.0 - f) * z->GetComposition()[i];
        else
            feed->GetComposition()[i] = yi;
    }
}

void StreamCalculation::CopyFromPhase(StreamCalculation& other, int p) {
    myPhaseCount = other.myPhaseCount;
    myLumpedPhaseCount = other.myLumpedPhaseCount;
    myFeedMoleFlow = other.myFeedMoleFlow;
    myFeedMassFlow = other.myFeedMassFlow;
    myFeedLiqVolFlow = other.myFeedLiqVolFlow;
    mySinglePhaseType = other.mySinglePhaseType;
    myFlashType = other.myFlashType;
    myStatusText = other.myStatusText;
    myFlashFailure = other.myFlashFailure;
    myStatus = other.myStatus;
    myCalculateProperties = other.myCalculateProperties;
    PhaseInfo* feed = Phase(0);
    const PhaseInfo* src = other.Phase(p);
    if (NumberOfComponents() > 0 && feed && src) {
        feed->SetTemperature(src->GetTemperature());
        feed->SetPressure(src->GetPressure());
        feed->PhaseProperty(Enthalpy, src->PhaseProperty(Enthalpy));
        feed->PhaseProperty(Entropy, src->PhaseProperty(Entropy));
        const unsigned n = std::min(feed->GetCount(), src->GetCount());
        if (n > 0 && src->GetComposition()) std::memcpy(feed->GetComposition(), src->GetComposition(), n * sizeof(double));
        if (p == 0)
            feed->SetPhaseFraction(src->GetPhaseFraction());
        else
            feed->SetPhaseFraction(src->GetPhaseType() == Vapour ? 1.0 : 0.0);
        const double F = other.PhaseMoleFlow(p);
        myFeedMoleFlow = F;
        myFeedMassFlow = Product(F, other.PhaseMoleWeight(p));
        myFeedLiqVolFlow = Product(F, other.CalcStdLiqVolume());
    }
    if (FluidPackage* fp = other.GetMyFluidPackage()) myFlashControl->SetDefaultControl(fp->GetFlashControl());
}

void StreamCalculation::ExportPhaseInfo(PhaseInfo**& dest, int n, bool inOrder) {
    if (!myFlashInfo || !dest || n < 1) return;
    if (dest[0]) *dest[0] = *Phase(0);
    int liquidsMet = 0;
    for (int k = 1; k < n; ++k) {
        if (!dest[k]) continue;
        const PhaseInfo* src = nullptr;
        if (inOrder) {
            src = Phase(k);
        } else {
            // A liquid-1 slot takes the next liquid of the result, first or second.
            const int t = dest[k]->GetPhaseType();
            const int wanted = t == Liquid1 ? ++liquidsMet : 1;
            int seen = 0;
            for (int i = 0; i <= myNumberOfPhases && !src; ++i)
                if (OfType(Phase(i), t) && ++seen == wanted) src = Phase(i);
        }
        if (IsPresent(src))
            *dest[k] = *src;
        else
            dest[k]->SetState(kAbsent);
    }
}

// ---------------------------------------------------------------------------
// Phase quantities

double StreamCalculation::Pressure() const {
    const PhaseInfo* feed = Phase(0);
    return feed ? feed->GetPressure() : kEmpty;
}

double StreamCalculation::Temperature() const {
    const PhaseInfo* feed = Phase(0);
    return feed ? feed->GetTemperature() : kEmpty;
}

double StreamCalculation::VapFraction() const {
    const PhaseInfo* feed = Phase(0);
    return feed ? feed->GetPhaseFraction() : kEmpty;
}

double StreamCalculation::PhaseMoleFraction(const int& p) const {
    const PhaseInfo* ph = Phase(p);
    return ph ? ph->GetPhaseFraction() : kEmpty;
}

Phases StreamCalculation::PhaseId(const int& p) const {
    const PhaseInfo* ph = Phase(p);
    return ph ? static_cast<Phases>(ph->GetPhaseType()) : NoPhaseType;
}

double* StreamCalculation::PhaseMolarComposition(const int& p) {
    PhaseInfo* ph = Phase(p);
    return ph ? ph->GetComposition() : nullptr;
}

PhaseInfo* StreamCalculation::GetPhase(const Phases& type, int k) {
    const int i = PhaseIndex(type, k);
    return i >= 0 ? Phase(i) : nullptr;
}

int StreamCalculation::PhaseIndex(const Phases& type, int k) const {
    int seen = 0;
    for (int i = 0; myFlashInfo && i <= myNumberOfPhases; ++i)
        if (OfType(Phase(i), type) && ++seen == k) return i;
    return -32767;
}

double StreamCalculation::PhaseMoleDensity(const int& p) const {
    const double V = PhaseMoleVolume(p);
    return IsSet(V) && V >= 1e-8 ? 1.0 / V : kEmpty;
}

double StreamCalculation::PhaseMassDensity(const int& p) {
    const double V = PhaseMoleVolume(p);
    const double mw = PhaseMoleWeight(p);
    return IsSet(V) && IsSet(mw) && V >= 1e-8 ? mw / V : kEmpty;
}

double StreamCalculation::PhaseZFactor(const int& p) const {
    const double V = PhaseMoleVolume(p);
    const double P = Pressure(), T = Temperature();
    if (!IsSet(V) || !IsSet(P) || !IsSet(T) || T == 0.0) return kEmpty;
    return P * V / (T * streams::kGasConstant);
}

double StreamCalculation::PhaseSpecificHeatCapacity(const int& p) const {
    return Product(Stored(p, MoleWeight), Stored(p, Cp));
}

double StreamCalculation::PhaseMoleWeight(const int& p) {
    PhaseInfo* ph = Phase(p);
    if (!ph) return kEmpty;
    const double stored = ph->PhaseProperty(MoleWeight);
    if (IsSet(stored)) return stored;
    PropertyPackage* pp = GetPropertyPackage();
    PropertyInfo* info = GetPropertyInfo();
    if (!pp || !info || !ph->GetComposition() || static_cast<int>(ph->GetCount()) != info->GetNC()) return kEmpty;
    Phases type = static_cast<Phases>(ph->GetPhaseType());
    if (p == 0 || type == NoPhaseType) type = Liquid1;
    double* saved = info->GetComposition();
    info->SetComposition(ph->GetComposition());
    const double mw = pp->CalcProperty(type, MoleWeight, info);
    info->SetComposition(saved);
    return mw;
}

double StreamCalculation::GetPhaseProperty(const int& p, MajorProperty m) {
    PhaseInfo* ph = Phase(p);
    if (!ph) return kEmpty;
    return ph->CalcMajorProperty(GetPropertyPackage(), GetPropertyInfo(), m);
}

double StreamCalculation::PhaseMoleFlow(const int& p) {
    // The overall mole flow follows from whichever flow is given.
    if (!IsSet(myFeedMoleFlow)) {
        if (IsSet(myFeedMassFlow)) {
            const double mw = PhaseMoleWeight(0);
            if (IsSet(mw) && mw != 0.0) myFeedMoleFlow = myFeedMassFlow / mw;
        } else if (IsSet(myFeedLiqVolFlow)) {
            const double v = Stored(0, StdLiqVolume);
            if (IsSet(v) && v != 0.0) myFeedMoleFlow = myFeedLiqVolFlow / v;
        }
    }
    if (p == 0) return myFeedMoleFlow;
    const PhaseInfo* ph = Phase(p);
    if (!ph) return kEmpty;
    const double f = ph->GetPhaseFraction();
    if (!IsSet(f) || !IsSet(myFeedMoleFlow)) return kEmpty;
    return f == 1.0 ? myFeedMoleFlow : myFeedMoleFlow * f;
}

double StreamCalculation::PhaseMassFlow(const int& p) {
    if (!IsPhaseInRange(p)) return kEmpty;
    return Product(PhaseMoleFlow(p), PhaseMoleWeight(p));
}

double StreamCalculation::PhaseLiquidVolumeFlow(const int& p) {
    if (!IsPhaseInRange(p)) return kEmpty;
    return Product(PhaseMoleFlow(p), CalcStdLiqVolume());
}

double StreamCalculation::PhaseVolumeFlow(const int& p) {
    if (!IsPhaseInRange(p)) return kEmpty;
    return Product(PhaseMoleFlow(p), PhaseMoleVolume(p));
}

double StreamCalculation::CalculatePhaseMassFraction(const int& p) {
    const double num = PhaseMassFlow(p);
    const double den = Product(PhaseMoleFlow(0), PhaseMoleWeight(0));
    if (!IsSet(num) || !IsSet(den) || den == 0.0) return kEmpty;
    return num / den;
}

double StreamCalculation::CalculateMassVapourFraction() {
    const double vf = VapFraction();
    const double mw1 = PhaseMoleWeight(1);
    const double mw0 = PhaseMoleWeight(0);
    if (!IsSet(vf) || !IsSet(mw1) || !IsSet(mw0) || !(mw0 > 0.0)) return kEmpty;
    return vf * mw1 / mw0;
}

double StreamCalculation::GetProperty(const char* name) {
    if (!name) return kEmpty;
    if (std::strcmp(name, "Temperature") == 0) return Temperature();
    if (std::strcmp(name, "MoleWeight") == 0) return PhaseMoleWeight(0);
    if (std::strcmp(name, "MoleEnthalpy") == 0) return Stored(0, Enthalpy);
    if (std::strcmp(name, "MoleDensity") == 0) return PhaseMoleDensity(0);
    return kEmpty;
}

namespace {
// sum z_i q_i / sum z_i over the components the feed holds, q_i being what
// of gives for component i of the package; empty when one of them has no
// q_i above 0.
template <class Of>
double MoleAverage(FluidPackage* fp, const double* z, int n, Of of) {
    ComponentList* list = fp ? fp->CompList() : nullptr;
    double sum = 0.0, total = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!IsSet(z[i]) || z[i] <= 0.0) continue;
        IndexedComponentInfo* entry = list && i < static_cast<int>(list->NC()) ? (*list)[i] : nullptr;
        ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
        const double q = c ? of(*c) : kEmpty;
        if (!IsSet(q) || q <= 0.0) return kEmpty;
        total += z[i] * q;
        sum += z[i];
    }
    return sum > 0.0 ? total / sum : kEmpty;
}
}  // namespace

double StreamCalculation::PseudoCriticalTemperature(const double* z, int n) {
    return MoleAverage(GetMyFluidPackage(), z, n,
                       [](ComponentInfo& c) { return c.BasicGet(CriticalTemperature); });
}

double StreamCalculation::StdLiqVolumeOfDensities(const double* z, int n) {
    return MoleAverage(GetMyFluidPackage(), z, n, [](ComponentInfo& c) {
        const double MW = c.BasicGet(MolecularWeight), rho = c.BasicGet(StdLiquidDensity);
        return IsSet(MW) && IsSet(rho) && MW > 0.0 && rho > 0.0 ? MW / rho : kEmpty;
    });
}

double StreamCalculation::PseudoCriticalVolume(const double* z, int n) {
    return MoleAverage(GetMyFluidPackage(), z, n, [](ComponentInfo& c) {
        const double Vc = c.BasicGet(CriticalVolume);
        if (IsSet(Vc) && Vc > 0.0) return Vc;
        // Without a critical volume, the one of a typical critical
        // compressibility, Vc = 0.29 R Tc / Pc.
        const double Tc = c.BasicGet(CriticalTemperature), Pc = c.BasicGet(CriticalPressure);
        return IsSet(Tc) && IsSet(Pc) && Tc > 0.0 && Pc > 0.0 ? 0.29 * streams::kGasConstant * Tc / Pc : kEmpty;
    });
}

double StreamCalculation::CalcStdLiqVolume() {
    const int n = NumberOfComponents();
    const PhaseInfo* feed = Phase(0);
    if (n < 1 || !feed || static_cast<int>(feed->GetCount()) < n) return kEmpty;
    const double* z = feed->GetComposition();
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || z[i] > 1e-8;
    if (!any) return kEmpty;
    // The standard liquid volume is a liquid's: the package's liquid volume
    // where the feed at 25 C and 1 atm is one liquid (it would not boil
    // there), else the components' standard liquid densities, sum z_i MW_i /
    // rho_i (m3/kmol, MW in kg/kmol, rho in kg/m3). Which of the two is
    // taken follows the feed's phase, not whether the package's cubic has a
    // liquid root: a boiling feed's near-critical liquid root was taken while
    // it lasted, and the volume stepped 18-34 % where it gave way. A feed
    // whose pseudo-critical temperature (Kay's rule, sum z_i Tc_i) is not
    // above 298.15 K boils at 1 atm far below 25 C.
    const double ofDensities = StdLiqVolumeOfDensities(z, n);
    if (IsSet(ofDensities) && PseudoCriticalTemperature(z, n) <= 298.15) return ofDensities;
    const double model = PackageStdLiqVolume(z, n);
    // A liquid is denser than the fluid at its critical point: a volume not
    // below the feed's pseudo-critical volume (sum z_i Vc_i) is a gas's (a
    // cubic with one real root answers the gas's for the liquid). At 1 atm
    // the gas root lies near R T / P, 24.5 m3/kmol, a hundred times the
    // critical volume of most feeds, so the bound leaves no case in doubt.
    const double bound = PseudoCriticalVolume(z, n);
    const double limit = IsSet(bound) ? bound : 0.3 * streams::kGasConstant * 298.15 / 101.325;
    const bool liquidRoot = IsSet(model) && model > 0.0 && model < limit;
    if (!IsSet(ofDensities)) return liquidRoot ? model : kEmpty;
    if (liquidRoot && FeedStaysLiquidAtStandard(z, n)) return model;
    return ofDensities;
}

bool StreamCalculation::FeedStaysLiquidAtStandard(const double* z, int n) {
    PropertyInfo* info = GetPropertyInfo();
    PropertyPackage* pp = GetPropertyPackage();
    if (!info || !pp || info->GetNC() != n || !info->GetFirstArray()) return false;
    // Michelsen's tangent-plane test of the liquid feed z against a vapour
    // trial Y at 298.15 K and 101.325 kPa: Y_i = exp(ln z_i + ln phi_i^L(z) -
    // ln phi_i^V(y)), y = Y / sum Y, by successive substitution from phi^V = 1
    // (Raoult). The feed stays one liquid when sum Y <= 1, the trial's
    // tangent-plane distance 1 - sum Y not negative; sum Y is the ratio of
    // its bubble pressure to 1 atm at the first step.
    std::vector<double> d(static_cast<size_t>(n)), Y(static_cast<size_t>(n)), lnPhi(static_cast<size_t>(n));
    info->SetTemperature(298.15);
    info->SetPressure(101.325);
    info->ResetComposition();
    double* x = info->GetFirstArray();
    std::memcpy(x, z, static_cast<size_t>(n) * sizeof(double));
    bool ok = pp->VectorCalcProperty(Liquid1, LnFugCoeff, info, lnPhi.data());
    double sumY = 0.0;
    for (int i = 0; ok && i < n; ++i) {
        d[i] = z[i] > 0.0 ? std::log(z[i]) + lnPhi[i] : 0.0;
        Y[i] = z[i] > 0.0 ? std::exp(d[i]) : 0.0;
        sumY += Y[i];
    }
    for (int iter = 0; ok && iter < 100 && sumY > 0.0 && std::isfinite(sumY); ++iter) {
        for (int i = 0; i < n; ++i) x[i] = Y[i] / sumY;
        if (!pp->VectorCalcProperty(Vapour, LnFugCoeff, info, lnPhi.data())) {
            ok = false;
            break;
        }
        double change = 0.0, next = 0.0;
        for (int i = 0; i < n; ++i) {
            if (!(z[i] > 0.0)) continue;
            const double y = std::exp(d[i] - lnPhi[i]);
            change = std::max(change, std::fabs(std::log(y / Y[i])));
            Y[i] = y;
            next += y;
        }
        sumY = next;
        if (change < 1e-10) break;
    }
    // The shared request keeps the feed composition, as after the volume.
    std::memcpy(x, z, static_cast<size_t>(n) * sizeof(double));
    return ok && std::isfinite(sumY) && sumY <= 1.0;
}

void StreamCalculation::NoticeFrozenLiquid() {
    FluidPackage* fp = GetMyFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    const int n = NumberOfComponents();
    if (!list || n < 1 || static_cast<int>(list->NC()) < n) return;
    for (int p = 1; p <= myPhaseCount; ++p) {
        const PhaseInfo* ph = Phase(p);
        if (!ph || ph->GetPhaseType() == Vapour || ph->GetPhaseType() == NoPhaseType) continue;
        const double T = ph->GetTemperature(), f = ph->GetPhaseFraction();
        const double* x = ph->GetComposition();
        if (!IsSet(T) || !x || !IsSet(f) || f <= 0.0 || static_cast<int>(ph->GetCount()) < n) continue;
        for (int i = 0; i < n; ++i) {
            ComponentInfo* c = (*list)[i] ? (*list)[i]->GetComponent() : nullptr;
            const double Tm = c ? c->BasicGet(MeltingPoint) : kEmpty;
            if (!IsSet(x[i]) || x[i] <= 0.0 || !IsSet(Tm) || Tm <= 0.0 || T >= Tm) continue;
            // The ideal solubility of the solid (Schroeder-van Laar):
            // ln x = -(dHfus / R)(1/T - 1/Tm). Without a heat of fusion only
            // a liquid of the one component is judged.
            const double dH = c->BasicGet(EnthalpyOfFusion);
            const double solubility =
                IsSet(dH) && dH > 0.0 ? std::exp(-dH / streams::kGasConstant * (1.0 / T - 1.0 / Tm)) : 0.999;
            if (x[i] < solubility) continue;
            NoticeMsg("LiquidBelowMeltingPoint", c->NameGet(0).str(), T - 273.15, Tm - 273.15);
            return;
        }
    }
}

double StreamCalculation::PackageStdLiqVolume(const double* z, int n) {
    PropertyInfo* info = GetPropertyInfo();
    if (!info || info->GetNC() != n || !info->GetFirstArray()) return kEmpty;
    // Standard conditions: 298.15 K and 101.325 kPa.
    info->SetTemperature(298.15);
    info->SetPressure(101.325);
    info->ResetComposition();
    std::memcpy(info->GetFirstArray(), z, static_cast<size_t>(n) * sizeof(double));
    PropertyPackage* pp = GetPropertyPackage();
    if (!pp) return kEmpty;
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = pp->COMCalcProperty(Liquid1, Volume, info, &v);
    const double result = (hr == 0 && v.vt == VT_R8) ? v.dblVal : kEmpty;
    VariantClear(&v);
    return result;
}

// ---------------------------------------------------------------------------
// LonelyStream

LonelyStream::LonelyStream(FluidPackage* package) {
    if (package) {
        myFluidPackage = package;
        AllocatePhases();
    }
}

void LonelyStream::SetMyFluidPackage(FluidPackage* package) {
    myFluidPackage = package;
    AllocatePhases();
}

int LonelyStream::NumberOfComponents() const {
    if (!myFluidPackage) return -32767;
    const ComponentList* list = myFluidPackage->CompList();
    return list ? static_cast<int>(list->NC()) : 0;
}

PropertyInfo* LonelyStream::GetPropertyInfo() {
    return myFluidPackage ? myFluidPackage->PropInfo() : nullptr;
}
