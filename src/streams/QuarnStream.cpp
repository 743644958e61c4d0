// The material stream's state: which variables the user gives, the check
// of its data, its solving by flash and the erasing of its results.
#include "streams/QuarnStream.h"

#include <cmath>

#include "bramcore/CaseManager.h"
#include "components/ComponentList.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "nexum/Plots.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/TPEnvelope.h"
#include "streams/StreamManager.h"

using namespace FenwixEnums;
using streams::IsSet;
using streams::kEmpty;

void QuarnStreamDependent::StreamHasChanged(QuarnStream*, const NotificationMessage&) {}

// ---------------------------------------------------------------------------
// Construction

QuarnStream::QuarnStream(Viewable* owner, const ObjectTypeInfo* type, bool internal, bool inManager)
    : FluidPackageDependent(owner, type) {
    CommonConstructor();
    myInternal = internal ? 1 : 0;
    myInManager = inManager ? 1 : 0;
    BindToCurrentPackage(owner);
    if (myInManager) StreamManager::AddStreamToList(this);
}

QuarnStream::QuarnStream(ObjectInstanceInfo& info) : FluidPackageDependent(info) {
    CommonConstructor();
}

void QuarnStream::CommonConstructor() {
    mySpecVapourFraction = mySpecTemperature = mySpecPressure = mySpecEnthalpy = mySpecEntropy = 1;
    mySpecComposition = mySpecMoleFlow = mySpecMassFlow = mySpecLiqVolFlow = 1;
    myBasis = MoleFractionBasis;
    myInternal = 0;
    myInManager = 1;
    myEnvelopeOutOfDate = 1;
    myPlotTableSelect = 1;
    ResetEnvelopeControl();
}

// The case's current fluid package, else its first one (remembered as
// current); without either the stream sets up its storage on no package.
void QuarnStream::BindToCurrentPackage(Viewable* owner) {
    Document* doc = OwnerDocument();
    if (!doc && owner) doc = owner->OwnerDocument();
    Viewable* v = CaseFluidPackageManager(doc);
    auto* manager = v && v->IsA(QnFluidPackageManagerObject) ? static_cast<FluidPackageManager*>(v) : nullptr;
    FluidPackage* package = nullptr;
    if (manager) {
        package = manager->GetCurrentFluidPackage();
        if (!package && manager->GetNumberOfFluidPackages() > 0) package = manager->GetDefaultFluidPackage();
    }
    if (package)
        SetFluidPackage(package, 1);
    else
        AllocateNewSpace(Attached);
}

QuarnStream::~QuarnStream() {
    NotifyAllObjects(QuarnStreamDependent::StreamDestroyed, false);
    if (myInManager) StreamManager::RemoveStreamFromList(this);
    RemoveEnvelope();
    delete myPlot;
    myPlot = nullptr;
    ClearCopySource();
    if (myAttachedObject) myAttachedObject->RemoveDeathPostee(this);
    myAttachedObject = nullptr;
    if (myPhaseEnum) myPhaseEnum->Release();
    DeleteAllocatedSpace();
}

std::vector<int*> QuarnStream::SpecFlags() const {
    auto* self = const_cast<QuarnStream*>(this);
    return {&self->mySpecVapourFraction, &self->mySpecTemperature, &self->mySpecPressure,
            &self->mySpecEnthalpy,       &self->mySpecEntropy,     &self->mySpecComposition,
            &self->mySpecMoleFlow,       &self->mySpecMassFlow,    &self->mySpecLiqVolFlow};
}

// ---------------------------------------------------------------------------
// Binding

int QuarnStream::NumberOfComponents() const {
    FluidPackage* fp = GetFluidPackage();
    if (!fp) return -32767;
    const ComponentList* list = fp->CompList();
    return list ? static_cast<int>(list->NC()) : 0;
}

PropertyInfo* QuarnStream::GetPropertyInfo() {
    FluidPackage* fp = GetFluidPackage();
    return fp ? fp->PropInfo() : nullptr;
}

bool QuarnStream::PropertyPackageReady() const {
    FluidPackage* fp = GetFluidPackage();
    return fp && fp->GetCOMSetup() && fp->GetCOMSetup()->DoesPropPackExist();
}

bool QuarnStream::ValidFluidPackage() {
    const char* reason = nullptr;
    if (!GetFluidPackage())
        reason = "NoFluidPackage";
    else if (!PropertyPackageReady())
        reason = "NoPropertyPackageInFluidPackage";
    else if (NumberOfComponents() < 1)
        reason = "NoComponentsInFluidPackage";
    if (!reason) return true;
    myStatus = Incomplete;
    myStatusText = reason;
    return false;
}

// ---------------------------------------------------------------------------
// Flags of the given variables and the check of the data

void QuarnStream::SetStreamFlashType(QuarnFlashType type, bool run) {
    myFlashType = type;
    mySpecVapourFraction = mySpecTemperature = mySpecPressure = mySpecEnthalpy = mySpecEntropy = 0;
    switch (type) {
        case QuarnFlashType::PTFlash: mySpecTemperature = mySpecPressure = 1; break;
        case QuarnFlashType::PHFlash: mySpecPressure = mySpecEnthalpy = 1; break;
        case PSFlash: mySpecPressure = mySpecEntropy = 1; break;
        case QuarnFlashType::PVFlash: mySpecPressure = mySpecVapourFraction = 1; break;
        case THFlash: mySpecTemperature = mySpecEnthalpy = 1; break;
        case TSFlash: mySpecTemperature = mySpecEntropy = 1; break;
        case TVFlash: mySpecTemperature = mySpecVapourFraction = 1; break;
        case HVFlash: mySpecEnthalpy = mySpecVapourFraction = 1; break;
        case BubblePointPFlash:
        case DewPointPFlash:
        case HomotopyTsatFlash: mySpecPressure = 1; break;
        case BubblePointTFlash:
        case DewPointTFlash:
        case SaturationT0Flash:
        case SaturationT1Flash: mySpecTemperature = 1; break;
        default: break;
    }
    if (run) {
        EraseCalculatedQuantities();
        myTypeChangeFlash = true;
        Execute(DefaultFlash);
        myTypeChangeFlash = false;
    }
}

void QuarnStream::VapourFractionSetUp(double VF) {
    PhaseInfo* vapour = Phase(1);
    if (!vapour) return;
    vapour->SetPhaseType(Vapour);
    vapour->SetPhaseFraction(VF);
    myFlashInfo->SetSpecPhaseType(Vapour);
}

bool QuarnStream::CheckData(const QuarnFlashType& type) {
    if (!ValidFluidPackage()) return false;
    myStatusText = "UnknownStateVariables";
    PhaseInfo* feed = Phase(0);
    if (!feed) {
        myStatus = Incomplete;
        myStatusText = "NoComponentsInFluidPackage";
        return false;
    }
    double VF = feed->GetPhaseFraction();
    double P = feed->GetPressure();
    double T = feed->GetTemperature();
    double H = feed->PhaseProperty(Enthalpy);
    double S = feed->PhaseProperty(Entropy);

    bool passed = false;
    bool completeSingle = false;
    const int n = NumberOfComponents();
    const double* x = feed->GetComposition();
    bool compositionKnown = true;
    for (int i = 0; i < n; ++i) {
        if (x[i] < 0.0) {
            if (n > 1)
                compositionKnown = false;
            else
                completeSingle = true;
            break;
        }
    }
    if (!compositionKnown) {
        myStatusText = "UnknownComposition";
    } else {
        const int t = static_cast<int>(type);
        if (t != 17 && t != 18) myFlashInfo->ResetFlashInfo();
        auto flags = [&](int vf, int tt, int p, int h, int s) {
            if (vf >= 0) mySpecVapourFraction = vf;
            if (tt >= 0) mySpecTemperature = tt;
            if (p >= 0) mySpecPressure = p;
            if (h >= 0) mySpecEnthalpy = h;
            if (s >= 0) mySpecEntropy = s;
        };
        switch (t) {
            case 0: {
                // The flash driver chooses the flash from what is given; what
                // the user did not give is cleared from the feed.
                int count = 0;
                auto take = [&](int& flag, double& v, auto clear) {
                    if (flag && IsSet(v)) {
                        ++count;
                        return true;
                    }
                    flag = 0;
                    v = kEmpty;
                    clear();
                    return false;
                };
                const bool vfCounted = take(mySpecVapourFraction, VF, [&] { feed->SetPhaseFraction(kEmpty); });
                take(mySpecTemperature, T, [&] { feed->SetTemperature(kEmpty); });
                take(mySpecPressure, P, [&] { feed->SetPressure(kEmpty); });
                take(mySpecEnthalpy, H, [&] { feed->PhaseProperty(Enthalpy, kEmpty); });
                take(mySpecEntropy, S, [&] { feed->PhaseProperty(Entropy, kEmpty); });
                if (vfCounted) VapourFractionSetUp(VF);
                passed = count >= 2;
                break;
            }
            case 1: passed = IsSet(P) && IsSet(T); flags(0, -1, -1, 0, 0); break;
            case 2: passed = IsSet(P) && IsSet(H); flags(0, 0, -1, -1, 0); break;
            case 3: passed = IsSet(P) && IsSet(S); flags(0, 0, -1, 0, -1); break;
            case 4:
                passed = IsSet(P) && IsSet(VF);
                if (IsSet(VF)) VapourFractionSetUp(VF);
                flags(-1, 0, -1, 0, 0);
                break;
            case 5: passed = IsSet(T) && IsSet(H); flags(0, -1, 0, -1, 0); break;
            case 6: passed = IsSet(T) && IsSet(S); flags(0, -1, 0, 0, -1); break;
            case 7:
                passed = IsSet(T) && IsSet(VF);
                if (IsSet(VF)) VapourFractionSetUp(VF);
                flags(-1, -1, 0, 0, 0);
                break;
            case 8:
                passed = IsSet(H) && IsSet(VF);
                if (IsSet(VF)) VapourFractionSetUp(VF);
                flags(-1, 0, 0, -1, 0);
                break;
            case 9:
            case 11:
            case 15: passed = IsSet(P); flags(0, 0, -1, 0, 0); break;
            case 10:
            case 12:
            case 13:
            case 14: passed = IsSet(T); flags(0, -1, 0, 0, 0); break;
            case 17:
            case 18: passed = IsSet(T); flags(0, 1, 1, 0, 0); break;
            default: break;
        }
    }

    if (passed) {
        myStatus = Solved;
        myStatusText = "SolvingQuarnStream";
        if (completeSingle && HasDisplayRows()) {
            myDisplayComposition[0][0] = 1.0;
            myBasis = MoleFractionBasis;
            NormalizeDisplayComposition(false);
            LoadFeedComposition();
            NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
        }
        return true;
    }
    // The flags are rebuilt from what is known: with fewer than two values
    // every one may be given, otherwise those given stay the fixed ones.
    const int known = IsSet(VF) + IsSet(P) + IsSet(T) + IsSet(H);
    if (known < 2) {
        mySpecVapourFraction = mySpecTemperature = mySpecPressure = mySpecEnthalpy = 1;
    } else {
        mySpecVapourFraction = IsSet(VF);
        mySpecTemperature = IsSet(T);
        mySpecPressure = IsSet(P);
        mySpecEnthalpy = IsSet(H);
    }
    mySpecEntropy = 1;
    myStatus = Incomplete;
    return false;
}

// ---------------------------------------------------------------------------
// Solving

bool QuarnStream::Execute(const QuarnFlashType& type) {
    RemoveEnvelope();
    if (myIgnore) return true;
    if (type != DefaultFlash) myFlashType = type;
    if (!CheckData(myFlashType)) return false;
    if (PropertyInfo* info = GetPropertyInfo()) info->ResetStateWord();

    if (TakeFeedAsTheOnePhase()) {
        CalculatePhaseProperties();
        LoadDisplayComposition();
        return true;
    }

    myFlashFailure = Text();
    // The vapour fraction the user gave stays the stream's: a dew point where
    // a denser liquid forms in a liquid feed has no vapour, and its overall
    // vapour fraction of 0 must not become the value the next flash is asked for.
    const int t = static_cast<int>(myFlashType);
    const bool vfGiven = (t == 4 || t == 7 || t == 8 || (t == 0 && mySpecVapourFraction)) && Phase(0) &&
                         IsSet(Phase(0)->GetPhaseFraction());
    const double givenVF = vfGiven ? Phase(0)->GetPhaseFraction() : kEmpty;
    const QuarnFlashStatus status = RunFlashManager();
    FlashFailureKind kind = FlashFailureKind::ByStatus;
    if (status == FlashSucceeded) {
        myStatus = Solved;
        myStatusText = "SolvedQuarnStream";
        CalculatePhaseProperties();
        if (vfGiven) Phase(0)->SetPhaseFraction(givenVF);
        LoadDisplayComposition();
        if (RestrictNumbLiquidPhases()) LoadDisplayComposition();
        // A state with infinite or undefined numbers is no solution.
        if (ResultsAreFinite()) {
            if (!myInternal) NoticeFrozenLiquid();
            return true;
        }
        kind = FlashFailureKind::NotFinite;
    }
    RecordFlashFailure(status, kind);
    // The user learns which flash failed and why; a work stream's caller
    // judges its own failures.
    // The flash a change of type runs with the values the stream held is
    // nobody's request: where it finds no state there it is not logged (a
    // type the stream cannot flash at all still is).
    const bool noStateThere = status == FlashNotConverged || status == FlashOutOfReach;
    if (!myInternal && !(myTypeChangeFlash && noStateThere)) ErrorMsg("QuarnFlashFailedBecause", myFlashFailure);
    if (!myInternal) {
        // A host stream shows no half results; the status still says the
        // flash failed, not merely that results were erased.
        EraseCalculatedQuantities();
        myStatus = FlashFailed;
    } else {
        // A work stream keeps what the flash left for its caller to judge.
        CalculatePhaseProperties();
        LoadDisplayComposition();
    }
    return false;
}

bool QuarnStream::ResultsAreFinite() const {
    if (!myFlashInfo) return true;
    const auto finite = [](double v) { return !IsSet(v) || std::isfinite(v); };
    for (int p = 0; p <= myNumberOfPhases; ++p) {
        const PhaseInfo* ph = Phase(p);
        if (!ph || (p > 0 && ph->GetState() == PhaseInfo::kInactive)) continue;
        if (!finite(ph->GetTemperature()) || !finite(ph->GetPressure()) || !finite(ph->GetPhaseFraction()))
            return false;
        if (const double* x = ph->GetComposition())
            for (unsigned i = 0; i < ph->GetCount(); ++i)
                if (!finite(x[i])) return false;
        if (!finite(ph->PhaseProperty(Enthalpy)) || !finite(ph->PhaseProperty(Entropy))) return false;
    }
    return true;
}

void QuarnStream::CalculateAndLoadProperties() {
    CalculatePhaseProperties();
    LoadDisplayComposition();
}

void QuarnStream::EraseCalculatedQuantities() {
    if (!myFlashInfo) return;
    PhaseInfo* feed = Phase(0);
    const double H = feed->PhaseProperty(Enthalpy);
    const double S = feed->PhaseProperty(Entropy);
    for (int p = 0; p <= myNumberOfPhases; ++p) {
        PhaseInfo* ph = Phase(p);
        if (!ph) continue;
        if (p > 0 || !mySpecVapourFraction) ph->SetPhaseFraction(kEmpty);
        if (p > 0 || !mySpecTemperature) ph->SetTemperature(kEmpty);
        if (p > 0 || !mySpecPressure) ph->SetPressure(kEmpty);
        if (double* props = ph->GetOtherProps())
            for (int s = 0; s < PhaseInfo::NumbProp; ++s) props[s] = kEmpty;
    }
    if (mySpecEnthalpy && IsSet(H)) feed->PhaseProperty(Enthalpy, H);
    if (mySpecEntropy && IsSet(S)) feed->PhaseProperty(Entropy, S);
    myStatus = Erased;
    // Until it is flashed again the stream has no solution to show.
    if (myStatusText == "SolvedQuarnStream") myStatusText = "IncompleteQuarnStream";
    myPhaseCount = myLumpedPhaseCount = 1;
    myEnvelopeOutOfDate = 1;
}


// ---------------------------------------------------------------------------
// Setting and reading the feed state

void QuarnStream::SetFeedValue(int& flag, int which, double value) {
    if (!flag) return;
    if (PhaseInfo* feed = Phase(0)) {
        switch (which) {
            case 0: feed->SetPhaseFraction(value); break;
            case 1: feed->SetTemperature(value); break;
            case 2: feed->SetPressure(value); break;
            case 3: feed->PhaseProperty(Enthalpy, value); break;
            default: feed->PhaseProperty(Entropy, value); break;
        }
    } else if (myPendingFeed) {
        double* slots[] = {&myPendingFeed->vapourFraction, &myPendingFeed->temperature, &myPendingFeed->pressure,
                           &myPendingFeed->enthalpy, &myPendingFeed->entropy};
        *slots[which] = value;
    }
    flag = 1;
    if (ValidFluidPackage()) {
        EraseCalculatedQuantities();
        Execute(DefaultFlash);
    }
}

void QuarnStream::Pressure(double P) {
    SetFeedValue(mySpecPressure, 2, P);
}
void QuarnStream::Temperature(double T) {
    SetFeedValue(mySpecTemperature, 1, T);
}
void QuarnStream::TemperatureC(double T) {
    SetFeedValue(mySpecTemperature, 1, IsSet(T) ? T + 273.15 : kEmpty);
}
void QuarnStream::VapourFraction(double VF) {
    SetFeedValue(mySpecVapourFraction, 0, VF);
}
void QuarnStream::FeedEnthalpy(double H) {
    SetFeedValue(mySpecEnthalpy, 3, H);
}
void QuarnStream::FeedEntropy(double S) {
    SetFeedValue(mySpecEntropy, 4, S);
}

void QuarnStream::SetFeedSpec(int vt, double value) {
    switch (vt) {
        case 0: VapourFraction(value); break;
        case 1: TemperatureC(value); break;
        case 2: Pressure(value); break;
        case 7: FeedEnthalpy(value); break;
        case 8: FeedEntropy(value); break;
        default: break;
    }
}

double QuarnStream::Pressure() const {
    if (const PhaseInfo* feed = Phase(0)) return feed->GetPressure();
    return myPendingFeed ? myPendingFeed->pressure : kEmpty;
}

double QuarnStream::Temperature() const {
    if (const PhaseInfo* feed = Phase(0)) return feed->GetTemperature();
    return myPendingFeed ? myPendingFeed->temperature : kEmpty;
}

double QuarnStream::TemperatureC() const {
    const PhaseInfo* feed = Phase(0);
    if (!feed || !IsSet(feed->GetTemperature())) return kEmpty;
    return feed->GetTemperature() - 273.15;
}

double QuarnStream::PhaseMoleFraction(const int& p) const {
    double v = kEmpty;
    if (myFlashInfo)
        v = StreamCalculation::PhaseMoleFraction(p);
    else if (p == 0 && myPendingFeed)
        v = myPendingFeed->vapourFraction;
    return IsSet(v) && v < 1e-8 ? 0.0 : v;
}

double QuarnStream::PhaseMoleEnthalpy(const int& p) const {
    if (myFlashInfo) return StreamCalculation::PhaseMoleEnthalpy(p);
    return p == 0 && myPendingFeed ? myPendingFeed->enthalpy : kEmpty;
}

double QuarnStream::PhaseMoleEntropy(const int& p) const {
    double v = kEmpty;
    if (myFlashInfo)
        v = Stored(p, Entropy);
    else if (p == 0 && myPendingFeed)
        v = myPendingFeed->entropy;
    return IsSet(v) && std::fabs(v) < 1e-8 ? 0.0 : v;
}

Text QuarnStream::ErrorText() const {
    if (myStatusText == "QuarnFlashFailed" && !myFlashFailure.IsEmpty())
        return FormattedText("QuarnFlashFailedBecause", myFlashFailure);
    return FindString(myStatusText, 0);
}
