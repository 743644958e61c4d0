/*
 * Runs flashes and single-phase property calls for one fluid and reports failures. Each object
 * owns a property state and a result record in which phase 0 is the feed and the products start at
 * 1, and hands them to its flash manager with its own copy of the settings. There are two ways in:
 * set the feed and specification through the setters, call the short PerformFlash and read the
 * getters, or pass arrays to the long PerformFlash, which resets the record, loads it, runs and
 * copies the answer out. CalcFlashAndEnthalpies builds on the long form. The results stay in the
 * shared record until the next reset or run, so they have to be read before it.
 */
#include "diagrams/FlashRepeater.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "diagrams/FluidFilter.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "oswin/Paths.h"

using namespace FenwixEnums;

namespace {

// Marks a value that is not there. It is tested by exact equality, so it has to be stored as it
// stands and never be the outcome of a sum.
constexpr double kEmpty = -32767.0;
// The library's maximum number of phases when no settings say otherwise.
constexpr int kDefaultMaxPhases = 3;

const char* TraceName(int type) {
    switch (type) {
        case FlashRepeater::BubblePointFlash:
            return "BubblePointFlash";
        case FlashRepeater::DewPointFlash:
            return "DewPointFlash";
        case FlashRepeater::PHFlash:
            return "PHFlash";
        case FlashRepeater::THFlash:
            return "THFlash";
        case FlashRepeater::PVFlash:
            return "PVFlash";
        case FlashRepeater::TVFlash:
            return "TVFlash";
        case FlashRepeater::PTFlash:
            return "PTFlash";
        case FlashRepeater::BPFlash_CMO:
            return "BPFlash_CMO";
        case FlashRepeater::DPFlash_CMO:
            return "DPFlash_CMO";
        case FlashRepeater::HomotopyBPFlash:
            return "HomotopyBPFlash";
        default:
            return "???";
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

KovrinFlash::KovrinFlash(KovrinFluidFilter* filter) {
    // Without a filter the list is null too, and the flash is then built without a package or
    // settings, so Execute refuses to run.
    Construct(filter, filter ? filter->GetComponentList() : nullptr);
}

// The list may hold fewer components than the filter's own; array lengths follow this list, while
// settings and property package still come from the filter.
KovrinFlash::KovrinFlash(KovrinFluidFilter* filter, ComponentList* list) {
    Construct(filter, list);
}

void KovrinFlash::Construct(KovrinFluidFilter* filter, ComponentList* list) {
    myFilter = filter;
    // The property state and every phase are sized by the flash's own
    // components, so that a flash over a sub-list never reads a caller's
    // array past the components it was given.
    myPropertyInfo = new PropertyInfo(list);
    // A negative count is raised to zero first, since the cast to unsigned below would turn it
    // into a huge size.
    const int n = std::max(myPropertyInfo->GetNC(), 0);
    myPropertyPhase = new PhaseInfo(static_cast<unsigned>(n), 1);
    myPropertyPhase->ResetPhaseInfo(n);

    // Both the phase limit and the settings copy come from this control. A limit of zero or less
    // falls back to 3, so the result record is never made with room for no phase.
    FlashControl* packageControl = filter ? filter->GetFlashControl() : nullptr;
    const int maxPhases = packageControl ? packageControl->getMaxPhases(0) : kDefaultMaxPhases;
    myFlashInfo = new FlashInfo(myPropertyInfo, maxPhases > 0 ? maxPhases : kDefaultMaxPhases);
    // A private copy of the settings: its defaults are the package's, and it
    // has no framework flash control of its own.
    if (packageControl) myFlashControl = new FlashControl(packageControl);
    // The package is borrowed from the filter: the destructor does not delete it, and later calls
    // still go through this pointer.
    myPropertyPackage = filter ? filter->GetPropertyPackage() : nullptr;
    myFlashManager = new FlashManager(myPropertyPackage);
    AfterReset();
}

// Deletes what Construct made. The result record was built on the property state, so the state
// goes last; the filter and the property package belong to others and are left alone.
KovrinFlash::~KovrinFlash() {
    delete myPropertyPhase;
    delete myFlashManager;
    delete myFlashControl;
    delete myFlashInfo;
    delete myPropertyInfo;
}

// Puts back the starting point that the flashes count on: a reset state word, vapour as the
// specified phase, and product 1 as the vapour, the slot in which SetVapourFraction stores the
// specification. It runs after construction and after each reset.
void KovrinFlash::AfterReset() {
    myPropertyInfo->ResetStateWord();
    myFlashInfo->SetSpecPhaseType(Vapour);
    if (PhaseInfo* first = Product(1)) first->SetPhaseType(Vapour);
}

// Phase 0 of the record. The callers here use the result without a null test, so the record must
// keep a feed phase for the object's whole life.
PhaseInfo* KovrinFlash::Feed() const {
    return myFlashInfo->GetPhase(0);
}

// An index below 1 gives null, so the feed can't be taken for a product by mistake.
PhaseInfo* KovrinFlash::Product(int k) const {
    return k >= 1 ? myFlashInfo->GetPhase(k) : nullptr;
}

int KovrinFlash::NumberOfComponents() const {
    return std::max(myPropertyInfo->GetNC(), 0);
}

// Prefers the default control of the private copy and falls back to the copy itself. Getters and
// SetMaxIter both go through here, so what is set is read back from the same object; Execute
// passes the copy itself.
FlashControl* KovrinFlash::SettingsControl() const {
    if (!myFlashControl) return nullptr;
    return myFlashControl->getDefaultControl() ? myFlashControl->getDefaultControl() : myFlashControl;
}

// The one way to the flash manager. The status is the engine's own, and the PerformFlash forms
// turn it into a negative result.
int KovrinFlash::Execute(int quarnType) {
    // Without a fluid package there are no settings and nothing to flash with.
    if (!myFlashControl || !myPropertyPackage) return FlashPhaseAbsent;
    return myFlashManager->Execute(static_cast<QuarnFlashType>(quarnType), myFlashInfo, myFlashControl);
}

// ---------------------------------------------------------------------------
// Inputs

void KovrinFlash::SetVapourFraction(double vf) {
    // The vapour fraction is kept as the amount of product 1, the same field that holds the answer
    // after a run, so it has to be set again before another flash that needs it.
    if (PhaseInfo* first = Product(1)) first->SetPhaseFraction(vf);
}

void KovrinFlash::SetPressure(double P) {
    Feed()->SetPressure(P);
}

void KovrinFlash::SetFeedFracI(int i, double z) {
    // An index outside the components is ignored without a message; fractions are neither checked
    // nor normalised here.
    if (i >= 0 && i < NumberOfComponents()) Feed()->GetComposition()[i] = z;
}

void KovrinFlash::SetHomotopy(double h) {
    // The homotopy value lives in the state word of the property state, so ResetFlash discards it.
    myPropertyInfo->SetStateWord(h);
}

void KovrinFlash::SetMaxIter(int n) {
    if (FlashControl* c = SettingsControl()) c->setMaxIter(n);
}

void KovrinFlash::SetTemperature(double T) {
    Feed()->SetTemperature(T);
}

void KovrinFlash::SetEnthalpy(double H) {
    // A feed without room for other properties drops the enthalpy silently.
    if (Feed()->HasOtherProps()) Feed()->PhaseProperty(Enthalpy, H);
}

// The record is reset first and the starting phase types are set after it; the other way round the
// reset would run over them.
void KovrinFlash::ResetFlash() {
    myFlashInfo->ResetFlashInfo();
    AfterReset();
}

// ---------------------------------------------------------------------------
// Outputs

double KovrinFlash::GetHomotopy() {
    return myPropertyInfo->GetStateWord();
}

double KovrinFlash::GetFeedFracI(int i) {
    return (i >= 0 && i < NumberOfComponents()) ? Feed()->GetComposition()[i] : kEmpty;
}

// Hands out the feed's own array, so writing through it changes the next flash without the range
// check of SetFeedFracI.
double* KovrinFlash::GetFeedFrac() {
    return Feed()->GetComposition();
}

double* KovrinFlash::GetComposition(int k) {
    if (k < 0 || k >= static_cast<int>(GetNumberMaxPhases())) return nullptr;
    if (k == 0) return Feed()->GetComposition();
    PhaseInfo* ph = Product(k);
    // An inactive product gives null, not an array of empty values, so callers test the pointer
    // before they index it.
    return (ph && ph->IsActivePhase()) ? ph->GetComposition() : nullptr;
}

double KovrinFlash::GetVapourFracI(int i) {
    return myFlashInfo->GetCompositionI(Vapour, i);
}

double KovrinFlash::GetBulkLiqFracI(int i) {
    return myFlashInfo->GetBulkLiqCompI(i);
}

double KovrinFlash::GetLiquidComposition(int i) {
    return myFlashInfo->GetCompositionI(Liquid1, i);
}

double KovrinFlash::GetSecondLiquidComposition(int i) {
    return myFlashInfo->GetSecondLiquidCompositionI(Liquid1, i);
}

double KovrinFlash::GetCompFracI(Phases type, int i) {
    return myFlashInfo->GetCompositionI(type, i);
}

// Read from the property state, not from the feed phase. CalcMajorProperty sets a temperature in
// the same state, so the flash temperature is to be read before such a call.
double KovrinFlash::GetTemperature() {
    return myPropertyInfo->GetTemperature();
}

// Zero without settings, which makes the phase counts zero and leaves the indexed getters with
// nothing to give.
unsigned KovrinFlash::GetNumberMaxPhases() {
    FlashControl* c = SettingsControl();
    return c ? static_cast<unsigned>(std::max(c->getMaxPhases(0), 0)) : 0u;
}

double KovrinFlash::GetErrorTolerance() {
    FlashControl* c = SettingsControl();
    return c ? c->getErrorTolerance(0) : 0.0;
}

int KovrinFlash::GetMaxIter() {
    FlashControl* c = SettingsControl();
    return c ? c->getMaxIter(0) : 0;
}

unsigned KovrinFlash::GetNumberOfPhases() {
    // Bounded by the settings and by the record, so the products can be used without a null test.
    // With a limit of 3 and a record of 2 phases, products 1 and 2 are looked at.
    const int last = std::min(static_cast<int>(GetNumberMaxPhases()), myFlashInfo->GetNumberOfPhases());
    unsigned count = 0;
    for (int k = 1; k <= last; ++k)
        if (Product(k)->IsActivePhase()) ++count;
    return count;
}

unsigned KovrinFlash::GetNumberOfLiquidPhases() {
    const int last = std::min(static_cast<int>(GetNumberMaxPhases()), myFlashInfo->GetNumberOfPhases());
    unsigned count = 0;
    for (int k = 1; k <= last; ++k)
        if (Product(k)->IsActivePhase() && IsLiquidPhaseType(Product(k)->GetPhaseType())) ++count;
    return count;
}

double KovrinFlash::GetPhaseFraction(int k) {
    if (k < 1 || k >= static_cast<int>(GetNumberMaxPhases())) return 0.0;
    PhaseInfo* ph = Product(k);
    // A phase that is not active counts as no amount, whatever fraction its slot still holds.
    return (ph && ph->IsActivePhase()) ? ph->GetPhaseFraction() : 0.0;
}

double KovrinFlash::GetPhaseFraction(Phases type, int which) {
    return myFlashInfo->GetPhaseFraction(type, which);
}

void KovrinFlash::RemoveTrivialPhasesExcept(int liquids, int vapours) {
    myFlashInfo->RemoveTrivialPhasesExcept(liquids, vapours);
}

// ---------------------------------------------------------------------------
// Flashes

int KovrinFlash::PerformFlash(ZtFlashType type) {
    int quarnType = 0;
    // Stays -1 for the types whose failures are not written to the trace file.
    int traced = -1;
    switch (type) {
        case ZtBubblePoint:
            SetVapourFraction(0.0);
            quarnType = BubblePointPFlash;
            traced = BubblePointFlash;
            break;
        case ZtDewPoint:
            SetVapourFraction(1.0);
            quarnType = DewPointPFlash;
            traced = DewPointFlash;
            break;
        case ZtHomotopyBubblePoint:
            SetVapourFraction(0.0);
            quarnType = HomotopyTsatFlash;
            traced = HomotopyBPFlash;
            break;
        case ZtType16:
            SetVapourFraction(0.0);
            quarnType = 16;
            break;
        case ZtPT:
            quarnType = QuarnFlashType::PTFlash;
            break;
        // Unlike the bubble and dew points, this type sets no vapour fraction itself; the caller's
        // SetVapourFraction is what gets used.
        case ZtPV:
            quarnType = QuarnFlashType::PVFlash;
            break;
        case ZtPH:
            quarnType = QuarnFlashType::PHFlash;
            break;
        default:
            // Left before anything is run, so the record still holds the earlier answer.
            return -32767;
    }
    const int status = Execute(quarnType);
    // A bubble or dew point keeps one phase of no amount, its incipient
    // phase, beside the phases of the feed. When the feed is all liquid
    // there (no vapour of positive amount) the incipient phase may be a
    // second liquid: a lighter one at a bubble point, a denser one at a dew
    // point; it is kept beside the feed's liquid, and the answer reads as
    // the engine gave it.
    int liquids = 1;
    if (quarnType != QuarnFlashType::PTFlash && quarnType != QuarnFlashType::PVFlash &&
        quarnType != QuarnFlashType::PHFlash) {
        int present = 0, vapours = 0;
        for (int k = 1; k <= myFlashInfo->GetNumberOfPhases(); ++k) {
            PhaseInfo* ph = Product(k);
            // Only phases of positive amount belong to the feed. The negated test also passes over
            // an amount that is not a number.
            if (!ph || !ph->IsActivePhase() || !(ph->GetPhaseFraction() > 0.0)) continue;
            if (ph->GetPhaseType() == Vapour) ++vapours;
            if (IsLiquidPhaseType(ph->GetPhaseType())) ++present;
        }
        // One feed liquid gives 2 liquids to keep and two feed liquids give 3; with a real vapour
        // present the number stays 1. Only a result above 2 leads to the reordering below.
        if (vapours == 0) liquids = present + 1;
    }
    myFlashInfo->RemoveTrivialPhasesExcept(liquids, 1);
    // The answer is read by its vapour, first and second liquid. When the
    // feed is two liquids the incipient phase is a third one, which the
    // engine may give ahead of the feed's second liquid: the second liquid
    // read would be the phase of no amount and a phase of the feed would go
    // unseen (the fractions read would not add up to one). The liquids of
    // the feed come first. At a bubble point the incipient phase is lighter
    // than both of them, the lightest phase of the answer, and is read as
    // its vapour (as the homotopy bubble point names it).
    if (liquids > 2) {
        const int n = myFlashInfo->GetNumberOfPhases();
        // Holds copies, not pointers, because the reordered phases are written back over the slots
        // they were read from.
        std::vector<PhaseInfo> held;
        int incipient = -1;
        for (int k = 1; k <= n; ++k) {
            PhaseInfo* ph = Product(k);
            if (!ph || !ph->IsActivePhase()) continue;
            // The first liquid without a positive amount is taken as the incipient one. If there
            // is none, the order is left as the engine gave it.
            if (incipient < 0 && IsLiquidPhaseType(ph->GetPhaseType()) && !(ph->GetPhaseFraction() > 0.0))
                incipient = static_cast<int>(held.size());
            held.push_back(*ph);
        }
        if (incipient >= 0) {
            PhaseInfo fresh = held[static_cast<size_t>(incipient)];
            held.erase(held.begin() + incipient);
            // With liquids of 0.6, 0 and 0.4, a bubble point ends as vapour 0, liquid 0.6, liquid
            // 0.4, and a dew point as liquids 0.6, 0.4, 0.
            const bool bubble =
                quarnType == BubblePointPFlash || quarnType == HomotopyTsatFlash || quarnType == 16;
            if (bubble) {
                fresh.SetPhaseType(Vapour);
                held.insert(held.begin(), fresh);
            } else {
                held.push_back(fresh);
            }
            // held counts from 0 and the products from 1, hence the shift by one.
            for (size_t k = 0; k < held.size(); ++k) *Product(static_cast<int>(k) + 1) = held[k];
        }
    }
    if (status == FlashSucceeded) return 0;
    if (traced >= 0) PrintFlashError(static_cast<HFSFlashType>(traced), status);
    return -status;
}

// The array form of a flash. The unnamed number is ignored, and y, z, x, Hl and liquidFractions
// may be null, in which case that part is neither read nor written. nLiquids and vf are estimates
// going in; nLiquids comes back as the number of liquids returned, vf only from PH and PT flashes.
int KovrinFlash::PerformFlash(HFSFlashType type, int, int nc, int& nLiquids, int maxLiquids, double& T,
                              double& P, double* z, double hRef, double* y, double** x, double& Hv,
                              double* Hl, double& H, double& vf, double* liquidFractions) {
    const int ncFlash = NumberOfComponents();
    // Copies stop at the shorter of the caller's count and the flash's own. With nc = 5 over 3
    // components, entries 3 and 4 of the caller's arrays stay untouched.
    const int ncUse = std::min(std::max(nc, 0), ncFlash);
    FlashControl* settings = SettingsControl();
    // The highest product index used below, bounded by both the settings and the slots of the
    // record.
    const int m =
        std::min(settings ? settings->getMaxPhases(0) : kDefaultMaxPhases, myFlashInfo->GetNumberOfPhases());

    // Nothing of an earlier flash may act as an estimate, so the record is cleared before the
    // first value goes in.
    ResetFlash();
    SetVapourFraction(vf);

    // Estimates of the phases: the vapour in product phase 1, each liquid in
    // the phases after it (no more than the record holds).
    if (nLiquids > 0 && nLiquids <= maxLiquids && vf >= 0.0 && vf <= 1.0) {
        if (y)
            for (int i = 0; i < ncUse; ++i) Product(1)->GetComposition()[i] = y[i];
        // Product 1 is taken by the vapour, so a limit of 3 leaves room for two liquids, in
        // products 2 and 3.
        const int estimates = std::min(nLiquids, m - 1);
        for (int k = 0; k < estimates; ++k) {
            PhaseInfo* ph = Product(k + 2);
            if (!ph) break;
            ph->SetPhaseType(k == 0 ? Liquid1 : Liquid2);
            // The caller's shares are of the liquid alone, the record's amounts are of the whole
            // feed: vf = 0.4 and a share of 0.25 give 0.6 * 0.25 = 0.15.
            if (liquidFractions) ph->SetPhaseFraction((1.0 - vf) * liquidFractions[k]);
            if (x && x[k])
                for (int i = 0; i < ncUse; ++i) ph->GetComposition()[i] = x[k][i];
        }
        // For most types this temperature is a starting value; a PT flash sets it as its
        // specification further down, estimates or not.
        if (type != PTFlash) SetTemperature(T);
    }
    SetPressure(P);
    if (z)
        for (int i = 0; i < ncUse; ++i) SetFeedFracI(i, z[i]);

    // The feed enthalpy is written only where the feed has a slot for it.
    auto feedEnthalpy = [&]() {
        if (Feed()->HasOtherProps() && hRef != kEmpty && H != kEmpty)
            Feed()->PhaseProperty(Enthalpy, hRef + H);
    };
    int status = 0;
    switch (type) {
        // The CMO types run the same flash as their plain counterparts; they differ only after it,
        // where they skip the phase enthalpies.
        case BubblePointFlash:
        case BPFlash_CMO:
            SetVapourFraction(0.0);
            status = Execute(BubblePointPFlash);
            break;
        case DewPointFlash:
        case DPFlash_CMO:
            SetVapourFraction(1.0);
            status = Execute(DewPointPFlash);
            break;
        case PHFlash:
            feedEnthalpy();
            status = Execute(QuarnFlashType::PHFlash);
            break;
        case THFlash:
            feedEnthalpy();
            SetTemperature(T);
            status = Execute(QuarnFlashType::THFlash);
            break;
        case PVFlash:
            SetVapourFraction(vf);
            status = Execute(QuarnFlashType::PVFlash);
            break;
        case TVFlash:
            SetVapourFraction(vf);
            SetTemperature(T);
            status = Execute(QuarnFlashType::TVFlash);
            break;
        case PTFlash:
            SetTemperature(T);
            status = Execute(QuarnFlashType::PTFlash);
            break;
        case HomotopyBPFlash:
            SetVapourFraction(0.0);
            status = Execute(HomotopyTsatFlash);
            break;
        default:
            // No flash is run here; the type's own number stands in for the status and is negated
            // like an engine error.
            status = static_cast<int>(type);
            break;
    }
    // In these two flashes the pressure is an answer; in the others P remains what the caller
    // gave.
    if (type == THFlash || type == TVFlash) P = myPropertyInfo->GetPressure();
    int result = status == 0 ? 0 : -status;

    // The phases found, vapours and liquids apart, in index order.
    std::vector<PhaseInfo*> vapours, liquids;
    for (int k = 1; k <= m; ++k) {
        PhaseInfo* ph = Product(k);
        // A phase without composition (the vapour slot of a flash that did
        // not run) is no phase found.
        if (!ph || !ph->IsActivePhase() || !ph->GetComposition() || ph->GetComposition()[0] == kEmpty)
            continue;
        if (ph->GetPhaseType() == Vapour) vapours.push_back(ph);
        if (IsLiquidPhaseType(ph->GetPhaseType())) liquids.push_back(ph);
    }
    // Counted before surplus liquids are dropped, because the property call below has to cover
    // every phase found.
    const int found = static_cast<int>(vapours.size() + liquids.size());
    // Too many liquids is reported as -10 minus their number, so 3 liquids with room for 2 give
    // -13. An engine error already in result is kept. The list is cut either way, so that the
    // copies below stay inside the caller's arrays.
    if (static_cast<int>(liquids.size()) > std::max(maxLiquids, 0)) {
        if (result == 0) result = -10 - static_cast<int>(liquids.size());
        liquids.resize(static_cast<size_t>(std::max(maxLiquids, 0)));
    }
    nLiquids = static_cast<int>(liquids.size());
    // Two vapours give -22; only the first of them is copied out.
    if (vapours.size() > 1 && result == 0) result = -20 - static_cast<int>(vapours.size());

    const bool vfOut = type == PHFlash || type == PTFlash;
    // Without a vapour y and Hv keep what the caller put in them, so a caller that must tell the
    // difference fills them beforehand.
    if (vapours.empty()) {
        if (vfOut) vf = 0.0;
    } else {
        if (y)
            for (int i = 0; i < ncUse; ++i) y[i] = vapours[0]->GetComposition()[i];
        if (vfOut) vf = vapours[0]->GetPhaseFraction();
    }
    // Summed after the cut, so the shares describe only the liquids returned: amounts of 0.3 and
    // 0.1 give 0.75 and 0.25. A total of zero gives shares of 0 and avoids the division.
    double S = 0.0;
    for (PhaseInfo* ph : liquids) S += ph->GetPhaseFraction();
    for (size_t k = 0; k < liquids.size(); ++k) {
        if (x && x[k])
            for (int i = 0; i < ncUse; ++i) x[k][i] = liquids[k]->GetComposition()[i];
        if (liquidFractions) liquidFractions[k] = S > 0.0 ? liquids[k]->GetPhaseFraction() / S : 0.0;
    }
    if (type != PTFlash) T = Feed()->GetTemperature();

    if (type != BPFlash_CMO && type != DPFlash_CMO) {
        // Passes the feed and products 1 to found as one row, so it relies on the phases found
        // standing first in the record. It has to come before the enthalpies are read from the
        // phases.
        if (Feed()->HasOtherProps() && found > 0) {
            std::vector<PhaseInfo*> phases;
            for (int k = 0; k <= found; ++k) phases.push_back(myFlashInfo->GetPhase(k));
            PhaseProperties(found, phases.data(), myPropertyPackage, myPropertyInfo, NumberOfMajorProperties);
        }
        if (!vapours.empty()) Hv = vapours[0]->PhaseProperty(Enthalpy);
        for (size_t k = 0; k < liquids.size(); ++k)
            if (Hl) Hl[k] = liquids[k]->PhaseProperty(Enthalpy);
    }

    // The mixture enthalpy relative to hRef; empty when a phase enthalpy
    // that it needs is missing.
    if (type == PVFlash || type == PTFlash) {
        // Without an Hl array the liquid enthalpies can't be read, so the sum counts as complete
        // only if there is no liquid; the flag also keeps the loop from touching a null Hl.
        bool complete = Hl || liquids.empty();
        double liquidH = 0.0;
        for (size_t k = 0; complete && k < liquids.size(); ++k) {
            const double f =
                liquidFractions ? liquidFractions[k] : (S > 0.0 ? liquids[k]->GetPhaseFraction() / S : 0.0);
            // The marker is still added to the sum on this pass, which does no harm because an
            // incomplete sum is thrown away.
            if (Hl[k] == kEmpty) complete = false;
            liquidH += Hl[k] * f;
        }
        if (!vapours.empty() && Hv == kEmpty) complete = false;
        const double ref = hRef == kEmpty ? 0.0 : hRef;
        // With vf = 0.25, a liquid of 100, a vapour of 500 and hRef = 50 this gives 75 + 125 - 50
        // = 150. An empty hRef counts as 0.
        H = complete ? (1.0 - vf) * liquidH + (vapours.empty() ? 0.0 : vf * Hv) - ref : kEmpty;
    }
    // Only engine failures are written to the trace file; too many liquids or vapours show in the
    // return value alone.
    if (status != 0) PrintFlashError(type, status);
    return result;
}

// Bubble or dew point with the enthalpies of both sides. The feed is x for a bubble point and y
// for a dew point. Returns -4, with nothing written, for another type, a missing array, no
// components or no filter; otherwise the result of the long PerformFlash.
int KovrinFlash::CalcFlashAndEnthalpies(int nc, double& T, double& P, double* x, double* y, double& Hl,
                                        double& Hv, HFSFlashType type) {
    if (!myFilter || (type != BubblePointFlash && type != DewPointFlash) || !x || !y || nc <= 0) return -4;
    // Without a fluid package there is no maximum number of phases, and
    // without room for a liquid there is no bubble or dew point.
    const int m = myFilter->GetFlashMaxPhases();
    if (m < 2) return -4;
    const int liquidsMax = m - 1;

    bool inside = true;
    for (int i = 0; i < nc; ++i) inside = inside && x[i] >= 0.0 && x[i] <= 1.0;
    if (!inside) myFilter->ZeroNegVals(nc, x);

    // Everything starts empty, so a value the flash did not return can be told from a real zero
    // when the liquids are combined.
    std::vector<double> fractions(static_cast<size_t>(liquidsMax), kEmpty);
    std::vector<double> enthalpies(static_cast<size_t>(liquidsMax), kEmpty);
    std::vector<std::vector<double>> compositions(static_cast<size_t>(liquidsMax),
                                                  std::vector<double>(static_cast<size_t>(nc), kEmpty));
    // Row pointers for the double** argument; compositions must not grow or shrink after this, or
    // they would dangle.
    std::vector<double*> liquids;
    for (auto& c : compositions) liquids.push_back(c.data());

    // x is what goes to the flash as its feed, so a dew point copies its feed there from y. For a
    // bubble point y is only an output and is emptied first.
    if (type == BubblePointFlash)
        std::fill(y, y + nc, kEmpty);
    else
        std::copy(y, y + nc, x);

    // These out-of-range starting values make PerformFlash skip the estimates.
    int nLiquids = -32767;
    double H = kEmpty, vf = kEmpty;
    const int result = PerformFlash(type, 0, nc, nLiquids, liquidsMax, T, P, x, 0.0, y, liquids.data(), Hv,
                                    enthalpies.data(), H, vf, fractions.data());
    if (result < 0) {
        ZtTrace(
            Text::Format("CalcFlashAndEnthalpies: flash type %i Error %i", static_cast<int>(type), result),
            0);
        ZtTrace(Text::Format("   NR = %i NC = %i LPh = %i T = %12.5e C P = %12.5e", 0, nc, nLiquids,
                             T - 273.15, P),
                0);
        std::string line = "    Z :";
        for (int i = 0; i < nc; ++i) line += Text::Format(" %16.8e", x[i]).str();
        ZtTrace(Text(line), 0);
        line = "    Y :";
        for (int i = 0; i < nc; ++i) line += Text::Format(" %16.8e", y[i]).str();
        line += Text::Format(" Hv =%12.5e", Hv).str();
        ZtTrace(Text(line), 0);
        for (int j = 0; j < liquidsMax; ++j) {
            line = Text::Format("    X%i:", j + 1).str();
            for (int i = 0; i < nc; ++i) line += Text::Format(" %16.8e", liquids[j][i]).str();
            line += Text::Format("   El =%12.5e Hl =%12.5e", fractions[j], enthalpies[j]).str();
            ZtTrace(Text(line), 0);
        }
    }
    // The bulk liquid: the returned liquids weighted by their shares.
    const int returned = std::max(0, std::min(nLiquids, liquidsMax));
    Hl = 0.0;
    // One missing enthalpy or share empties the whole value, so a partial sum never passes for the
    // bulk enthalpy. Shares of 0.75 and 0.25 with enthalpies 100 and 200 give 125.
    for (int k = 0; k < returned; ++k) {
        if (enthalpies[k] == kEmpty || fractions[k] == kEmpty) {
            Hl = kEmpty;
            break;
        }
        Hl += fractions[k] * enthalpies[k];
    }
    // With no liquid the loop leaves 0, which would read as a real enthalpy.
    if (returned == 0) Hl = kEmpty;
    if (type == DewPointFlash && returned > 0) {
        for (int i = 0; i < nc; ++i) {
            x[i] = 0.0;
            for (int k = 0; k < returned; ++k) x[i] += fractions[k] * liquids[k][i];
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Properties of a given phase state

double KovrinFlash::CalcMajorProperty(double T, double P, double* x, Phases phase, MajorProperty property) {
    if (!myPropertyPackage || !x) return kEmpty;
    myPropertyPhase->SetTemperature(T);
    myPropertyPhase->SetPressure(P);
    myPropertyPhase->SetPhaseType(phase);
    myPropertyPhase->SetPhaseFraction(1.0);
    const int n = static_cast<int>(myPropertyPhase->GetCount());
    std::copy(x, x + n, myPropertyPhase->GetComposition());
    // The flash's composition is taken out of the shared state here and put back after the call,
    // so no return may come in between. Temperature, pressure and phase type are not put back.
    double* saved = myPropertyInfo->GetComposition();
    myPropertyInfo->SetPressure(P);
    myPropertyInfo->SetTemperature(T);
    myPropertyInfo->SetPhaseType(phase);
    myPropertyInfo->SetComposition(myPropertyPhase->GetComposition());
    // The standard liquid volume is a liquid's whatever phase is asked for.
    const Phases calcPhase = property == StdLiqVolume ? Liquid1 : phase;
    const double value = myPropertyPackage->CalcProperty(calcPhase, property, myPropertyInfo);
    myPropertyInfo->SetComposition(saved);
    return value;
}

// The same preparation as CalcMajorProperty, for a property with several values. The phase goes to
// the package as given, for the standard liquid volume as well. False means that the inputs were
// refused or the package failed.
bool KovrinFlash::VectorCalcMajorProperty(double T, double P, double* x, Phases phase, MajorProperty property,
                                          double* out) {
    if (!myPropertyPackage || !x || !out) return false;
    myPropertyPhase->SetTemperature(T);
    myPropertyPhase->SetPressure(P);
    myPropertyPhase->SetPhaseType(phase);
    myPropertyPhase->SetPhaseFraction(1.0);
    const int n = static_cast<int>(myPropertyPhase->GetCount());
    std::copy(x, x + n, myPropertyPhase->GetComposition());
    double* saved = myPropertyInfo->GetComposition();
    myPropertyInfo->SetPressure(P);
    myPropertyInfo->SetTemperature(T);
    myPropertyInfo->SetPhaseType(phase);
    myPropertyInfo->SetComposition(myPropertyPhase->GetComposition());
    const bool ok = myPropertyPackage->VectorCalcProperty(phase, property, myPropertyInfo, out);
    myPropertyInfo->SetComposition(saved);
    return ok;
}

// ---------------------------------------------------------------------------
// Messages and the trace file

void KovrinFlash::ZtError(const char* text, double) {
    SendAMessage(kError, text, this);
}

void KovrinFlash::ZtWarning(const char* text, double) {
    SendAMessage(kWarning, text, this);
}

void KovrinFlash::ZtTrace(const char* text, long, double) {
    SendAMessage(kTrace, text, this);
}

void KovrinFlash::ZtTrace(const Text& text, long) {
    SendAMessage(kTrace, text.c_str(), this);
}

// Sends the kind with a null text, so a receiver must not count on having a string.
void KovrinFlash::ZtTrace() {
    SendAMessage(kTrace, nullptr, this);
}

void KovrinFlash::ZtStatusBar(const char* text, long, double) {
    SendAMessage(kStatusBar, text, this);
}

void KovrinFlash::ZtStatusBar(const Text& text, long) {
    SendAMessage(kStatusBar, text.c_str(), this);
}

void KovrinFlash::ZtStatusBar() {
    SendAMessage(kStatusBar, nullptr, this);
}

void KovrinFlash::ZtUpdate() {
    SendAMessage(kUpdate, nullptr, this);
}

void KovrinFlash::PrintFlashError(HFSFlashType type, int status) {
    // The report goes only to a trace file the user has put there.
    std::FILE* f = plat::OpenExisting(plat::NativePath(kTraceFile), "a");
    // Without the file there is no report and no error, and the flash result is not affected.
    if (!f) return;
    const std::time_t now = static_cast<std::time_t>(plat::Now());
    // The text from ctime ends in a line break of its own, so the type's name starts a new line;
    // ctime may also return null, hence the test.
    const char* when = std::ctime(&now);
    std::fprintf(f, "\n************************************************** %s \n", when ? when : "");
    std::fprintf(f, "%s Flash ", TraceName(type));
    if (status != 0) std::fprintf(f, "Error %i !!! ", status);
    std::fprintf(f, "\n");

    const int nc = NumberOfComponents();
    ComponentList* list = myPropertyInfo->Get_pCL();
    std::fprintf(f, "Comps: ");
    // Bounded by the flash's count and the list's, and a missing entry prints an empty name
    // instead of stopping the row.
    for (int i = 0; list && i < nc && i < static_cast<int>(list->NC()); ++i) {
        IndexedComponentInfo* e = (*list)[i];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        std::fprintf(f, "  %s", c ? c->GetName().c_str() : "");
    }
    std::fprintf(f, "  FP: %s\n", myFilter ? myFilter->GetModelName().c_str() : "");

    // Prints one value per component under a title; value is called with the component's index, so
    // the getters' own range checks apply.
    auto row = [&](const char* title, auto value) {
        std::fprintf(f, "%s", title);
        for (int i = 0; i < nc; ++i) std::fprintf(f, " %16.8e ", value(i));
        std::fprintf(f, "\n");
    };
    row("    z: ", [&](int i) { return GetFeedFracI(i); });
    row("    y: ", [&](int i) { return GetVapourFracI(i); });
    row("    x: ", [&](int i) { return GetBulkLiqFracI(i); });

    // Each liquid with its share of the total liquid.
    std::vector<PhaseInfo*> liquids;
    for (int k = 1; k <= myFlashInfo->GetNumberOfPhases(); ++k)
        if (Product(k)->IsActivePhase() && IsLiquidPhaseType(Product(k)->GetPhaseType()))
            liquids.push_back(Product(k));
    // A single liquid is already covered by the x row, so separate rows come only with two or
    // more. Each ends with its share of the total liquid, or 0 if that total is not positive.
    if (liquids.size() > 1) {
        double S = 0.0;
        for (PhaseInfo* ph : liquids) S += ph->GetPhaseFraction();
        for (PhaseInfo* ph : liquids) {
            std::fprintf(f, "       ");
            for (int i = 0; i < nc; ++i) std::fprintf(f, " %16.8e ", ph->GetComposition()[i]);
            std::fprintf(f, "  El = %13.5e\n", S > 0.0 ? ph->GetPhaseFraction() / S : 0.0);
        }
    }
    // Only a positive temperature is turned into Celsius, so 298.15 prints as 25 while the empty
    // marker prints unchanged and stays recognisable.
    const double T = Feed()->GetTemperature();
    std::fprintf(f, "    P = %13.5e kPa  T = %15.10f C  Ev = %13.5e  h = %13.5e\n", Feed()->GetPressure(),
                 T > 0.0 ? T - 273.15 : T, Product(1) ? Product(1)->GetPhaseFraction() : kEmpty,
                 GetHomotopy());
    std::fprintf(f, "    ph = %i  phMax = %i  maxIter = %i  tol = %13.5e\n",
                 static_cast<int>(GetNumberOfPhases()), static_cast<int>(GetNumberMaxPhases()), GetMaxIter(),
                 GetErrorTolerance());
    std::fclose(f);
}
