#include "flash/FlashManager.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "calvex_api/CalvexGuids.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/Phase.h"
#include "calvex_api/PhaseCollection.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/RealArray.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "framework/COMPropertyMaps.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/MainThread.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

bool Given(double v) {
    return v != kEmpty;
}

// The manager whose framework objects were set up last; touched on the main thread only.
FlashManager* g_lastSetUp = nullptr;

// The values of a request, by the order of the flash-type table.
enum FeedValueKind { kP = 0, kT = 1, kH = 2, kS = 3 };

struct ExecuteFrame {
    FlashManager* manager;
    QuarnFlashType type;
    FlashInfo* flashInfo;
    FlashControl* flashControl;
    QuarnFlashStatus result;
};

void ExecuteRoutine(long long address) {
    auto* frame = reinterpret_cast<ExecuteFrame*>(address);
    frame->result = frame->manager->Execute(frame->type, frame->flashInfo, frame->flashControl);
}

struct SetUpFrame {
    FlashManager* manager;
    unsigned char flag;
    HRESULT result;
};

void SetUpRoutine(long long address) {
    auto* frame = reinterpret_cast<SetUpFrame*>(address);
    frame->result = frame->manager->SetCOMCalvex(frame->flag);
}

// The flash status of the framework's flash result: a point beyond a search
// bound, and a state that does not exist, are out of reach.
QuarnFlashStatus StatusOf(HRESULT hr) {
    switch (static_cast<unsigned>(hr)) {
        case 0x80040674u:
            return FlashNotConverged;
        case 0x80040678u:
        case 0x80040688u:
        case 0x8004068Cu:
        case 0x80040690u:
        case 0x80040694u:
        case 0x80040698u:
        case 0x8004069Cu:
        case 0x800406A0u:
        case 0x800406A4u:
        case 0x800406A8u:
        case 0x800406ACu:
        case 0x800406B0u:
            return FlashOutOfReach;
        case 0x8004067Cu:
            return FlashPropertyFailed;
        case 0x80040680u:
            return FlashPhaseAbsent;
        case 0x80040684u:
            return FlashUnsupported;
        default:
            return FlashOtherFailure;
    }
}

// The library's phase of a framework phase type code.
int PhaseOfCode(LONG code) {
    switch (code) {
        case 1:
        case 2:
            return 10;
        case 3:
            return Vapour;
        case 4:
            return Liquid1;
        case 7:
            return Liquid2;
        case 5:
            return Aqueous;
        case 6:
            return Solid;
        case 8:
            return Dense;
        case 9:
            return Hydrate;
        case 10:
            return Wax;
        default:
            return NoPhaseType;
    }
}

const char* TypeName(QuarnFlashType type) {
    switch (type) {
        case PTFlash:
            return "PT";
        case PHFlash:
            return "PH";
        case PVFlash:
            return "PV";
        case TVFlash:
            return "TV";
        case HomotopyTsatFlash:
            return "HomotopyTsat";
        default:
            return "Unknown";
    }
}

// The values a flash type is given, in the order they are shown: T, P, H,
// S, the vapour fraction and the homotopy value.
struct ShownValues {
    bool T, P, H, S, fraction, homotopy;
};

ShownValues ValuesOf(QuarnFlashType type) {
    switch (type) {
        case PTFlash: return {true, true, false, false, false, false};
        case PHFlash: return {false, true, true, false, false, false};
        case PSFlash: return {false, true, false, true, false, false};
        case PVFlash: return {false, true, false, false, true, false};
        case THFlash: return {true, false, true, false, false, false};
        case TSFlash: return {true, false, false, true, false, false};
        case TVFlash: return {true, false, false, false, true, false};
        case HVFlash: return {false, false, true, false, true, false};
        case BubblePointPFlash:
        case DewPointPFlash: return {false, true, false, false, false, false};
        case BubblePointTFlash:
        case DewPointTFlash:
        case SaturationT0Flash:
        case SaturationT1Flash: return {true, false, false, false, false, false};
        case HomotopyTsatFlash: return {false, true, false, false, true, true};
        default: return {true, true, true, true, true, false};
    }
}

// The largest ln f difference between phases at which a solve has
// converged whatever the settings (the engine's default tolerance).
constexpr double kSettledResidual = 1e-12;

// "No such state" in the words of what the request gave: the enthalpy or
// the entropy that no state reached has, else the vapour fraction (bubble,
// dew and saturation points are fractions too); a PT flash always has a
// state, and one that found none failed to settle.
Text NoSuchStateReason(QuarnFlashType type) {
    switch (type) {
        case PTFlash: return FindString(Text("FlashReason-NotSettledPT"));
        case PHFlash:
        case THFlash: return FormattedText(Text("FlashReason-NoSuchStateValue"), FindString(Text("FlashValueEnthalpy")));
        case PSFlash:
        case TSFlash: return FormattedText(Text("FlashReason-NoSuchStateValue"), FindString(Text("FlashValueEntropy")));
        default: return FindString(Text("FlashReason-NoSuchState"));
    }
}

// The reason a failure code of the framework gives with what the flash
// reached: the search bound passed and its value, the feed's critical point,
// the residual of an unconverged solve; empty where the status says it all.
Text DetailedReason(const FlashFailureDetail* detail, QuarnFlashType type) {
    if (!detail) return Text();
    auto temperature = [](double T) { return plat::SafeFormat("T = %.10g C", plat::MakeArgs(T - 273.15)); };
    auto pressure = [](double P) { return plat::SafeFormat("P = %.10g kPa", plat::MakeArgs(P)); };
    switch (static_cast<unsigned>(detail->code)) {
        case 0x80040688u:
            if (Given(detail->T)) return FormattedText(Text("FlashReason-BelowTMin"), Text(temperature(detail->T)));
            break;
        case 0x8004068Cu:
            if (Given(detail->T)) return FormattedText(Text("FlashReason-AboveTMax"), Text(temperature(detail->T)));
            break;
        case 0x80040690u:
            if (Given(detail->P)) return FormattedText(Text("FlashReason-BelowPMin"), Text(pressure(detail->P)));
            break;
        case 0x80040694u:
            if (Given(detail->P)) return FormattedText(Text("FlashReason-AbovePMax"), Text(pressure(detail->P)));
            break;
        case 0x80040698u:
            return NoSuchStateReason(type);
        case 0x8004069Cu:
            if (Given(detail->T) && Given(detail->P))
                return FormattedText(Text("FlashReason-AboveCritical"), Text(temperature(detail->T)),
                                     Text(pressure(detail->P)));
            return NoSuchStateReason(type);
        case 0x800406A0u:
            if (Given(detail->T) && Given(detail->P))
                return FormattedText(Text("FlashReason-RegionBoundary"), Text(temperature(detail->T)),
                                     Text(pressure(detail->P)));
            break;
        case 0x800406A4u:
            return FindString(Text("FlashReason-LimitKeepsPhase"));
        case 0x800406A8u:
            if (Given(detail->T) && Given(detail->P) && Given(detail->below) && Given(detail->above))
                return FormattedText(Text("FlashReason-FractionJumps"),
                                     Text(plat::SafeFormat("%.6g", plat::MakeArgs(detail->below))),
                                     Text(plat::SafeFormat("%.6g", plat::MakeArgs(detail->above))),
                                     Text(temperature(detail->T)), Text(pressure(detail->P)));
            return NoSuchStateReason(type);
        case 0x800406ACu:
            if (Given(detail->T) && Given(detail->P))
                return FormattedText(Text("FlashReason-PhaseVanishes"), Text(temperature(detail->T)),
                                     Text(pressure(detail->P)));
            return NoSuchStateReason(type);
        case 0x800406B0u:
            if (Given(detail->T) && Given(detail->P))
                return FormattedText(Text("FlashReason-CriticalFirst"), Text(temperature(detail->T)),
                                     Text(pressure(detail->P)));
            return NoSuchStateReason(type);
        case 0x80040674u:
            // A solve that ended within the tolerance did converge: what it
            // could not do is settle on a state that holds.
            if (Given(detail->residual) && detail->residual <= kSettledResidual)
                return FormattedText(Text("FlashReason-NotSettled"),
                                     Text(plat::SafeFormat("%.3g", plat::MakeArgs(detail->residual))));
            if (Given(detail->residual))
                return FormattedText(Text("FlashReason-NotConverged"),
                                     Text(plat::SafeFormat("%.3g", plat::MakeArgs(detail->residual))));
            break;
        default:
            break;
    }
    return Text();
}

}  // namespace

Text FlashFailureText(QuarnFlashType type, FlashInfo* flashInfo, QuarnFlashStatus status, FlashFailureKind kind,
                      const FlashFailureDetail* detail) {
    const int t = type >= DefaultFlash && type <= HomotopyTsatFlash ? static_cast<int>(type) : -1;
    const Text& name = FindString(t < 0 ? Text("FlashTypeNameOther") : Text::Format("FlashTypeName%d", t));
    // What the request gave: for a named type each value it needs (a
    // missing one said so), for the default type every value given.
    std::string given;
    PhaseInfo* feed = flashInfo ? flashInfo->GetPhase(0) : nullptr;
    if (feed) {
        const ShownValues show = ValuesOf(type);
        const bool all = t <= 0;
        auto add = [&](bool shown, double v, const char* label, const char* format) {
            if (!shown || (all && !Given(v))) return;
            if (!given.empty()) given += ", ";
            given += Given(v) ? plat::SafeFormat(format, plat::MakeArgs(v)) : std::string(label) + " not given";
        };
        const double T = feed->GetTemperature();
        double fraction = kEmpty;
        const int specType = flashInfo->GetSpecPhaseType();
        for (int i = 1; specType != NoPhaseType && i <= flashInfo->GetNumberOfPhases(); ++i)
            if (flashInfo->GetPhase(i)->GetPhaseType() == specType) {
                fraction = flashInfo->GetPhase(i)->GetPhaseFraction();
                break;
            }
        const double lambda = flashInfo->GetPropertyInfo() ? flashInfo->GetPropertyInfo()->GetStateWord() : kEmpty;
        // Each value with the digits it was given (two requests that differ
        // read differently).
        add(show.T, Given(T) ? T - 273.15 : T, "T", "T = %.10g C");
        add(show.P, feed->GetPressure(), "P", "P = %.10g kPa");
        add(show.H, feed->PhaseProperty(Enthalpy), "H", "H = %.10g kJ/kmol");
        add(show.S, feed->PhaseProperty(Entropy), "S", "S = %.10g kJ/kmol-K");
        add(show.fraction, fraction, "vapour fraction", "vapour fraction %.6g");
        add(show.homotopy, lambda, "homotopy value", "homotopy value %.6g");
    }
    if (given.empty()) given = FindString(Text("FlashGivenNothing")).str();
    Text reason;
    switch (kind) {
        case FlashFailureKind::Incomplete: reason = FindString(Text("FlashReason-Incomplete")); break;
        case FlashFailureKind::Rejected: reason = FindString(Text("FlashReason-Rejected")); break;
        case FlashFailureKind::NotSetUp: reason = FindString(Text("FlashReason-NotSetUp")); break;
        case FlashFailureKind::NotFinite: reason = FindString(Text("FlashReason-NotFinite")); break;
        default:
            reason = DetailedReason(detail, type);
            if (reason.IsEmpty())
                reason = FindString(status >= FlashNotConverged && status <= FlashOtherFailure
                                        ? Text::Format("FlashReason%d", static_cast<int>(status))
                                        : Text("FlashReason6"));
    }
    return FormattedText(Text("FlashFailed"), name, given, reason);
}

FlashManager::FlashManager(PropertyPackage* package) : m_package(package), m_specPhase(new PhaseInfo(0, 1)) {}

FlashManager::~FlashManager() {
    delete m_specPhase;
    if (m_comFlashManager) ReleaseObject(m_comFlashManager);
    if (m_overallPhase) ReleaseObject(m_overallPhase);
    if (m_phaseCollection) ReleaseObject(m_phaseCollection);
    if (m_realArrayObject) ReleaseObject(m_realArrayObject);
    if (m_realArray) m_realArray->Release();
    // A later manager built at this address must set up its own objects.
    if (g_lastSetUp == this) g_lastSetUp = nullptr;
}

void FlashManager::SetCOMFlashManager(IFlashManager* manager) {
    if (!manager || manager == m_comFlashManager) return;
    if (m_comFlashManager) ReleaseObject(m_comFlashManager);
    m_comFlashManager = manager;
    m_comFlashManager->AddRef();
}

QuarnFlashStatus FlashManager::ExecuteFlash(QuarnFlashType) {
    return FlashOtherFailure;
}

QuarnFlashStatus FlashManager::Execute(QuarnFlashType type, FlashInfo* flashInfo, FlashControl* flashControl) {
    if (!OnMainThread()) {
        ExecuteFrame frame{this, type, flashInfo, flashControl, FlashPhaseAbsent};
        SystemRoutine(&ExecuteRoutine, reinterpret_cast<long long>(&frame));
        return frame.result;
    }
    return ExecuteOnMainThread(type, flashInfo, flashControl);
}

QuarnFlashStatus FlashManager::ExecuteOnMainThread(QuarnFlashType type, FlashInfo* flashInfo,
                                                   FlashControl* flashControl) {
    m_flashInfo = flashInfo;
    m_flashControl = flashControl;
    // The warm start: the last feed temperature becomes the initial
    // temperature of the default control for this flash; its value and
    // status are put back afterwards on every path.
    FlashControl* defaults = flashControl ? flashControl->getDefaultControl() : nullptr;
    const double T0 = defaults ? defaults->getTInit(false) : 0.0;
    std::unique_ptr<FlashControl> savedStatus;
    bool warmStarted = false;
    if (defaults && type != HomotopyTsatFlash && Given(m_lastFeedTemperature)) {
        savedStatus = std::make_unique<FlashControl>(*defaults);
        defaults->setTInit(m_lastFeedTemperature);
        warmStarted = true;
    }
    auto restore = [&]() {
        if (!warmStarted) return;
        defaults->setTInit(T0);
        *defaults = *savedStatus;
    };
    if (type == HomotopyTsatFlash && flashInfo && flashInfo->GetPhase(0) && Given(m_lastFeedTemperature))
        flashInfo->GetPhase(0)->SetTemperature(m_lastFeedTemperature);

    m_lastFailure = Text();
    if (!CheckData()) {
        RecordFailure(type, FlashPhaseAbsent, FlashFailureKind::Rejected);
        restore();
        return FlashPhaseAbsent;
    }
    CheckPhaseComposition();
    PackPhaseInfo();
    RecordInputPhases();
    const QuarnFlashType used = type != DefaultFlash ? FixUpFlashType(type) : GetDefaultFlashType();

    QuarnFlashStatus status = FlashPhaseAbsent;
    if (SetPhaseCollectionFromPhases(used)) {
        const HRESULT hr = m_comFlashManager ? m_comFlashManager->Flash(m_phaseCollection) : E_FAIL;
        if (hr == S_OK) {
            status = FlashSucceeded;
            if (!SetPhasesFromPhaseCollection()) status = FlashOtherFailure;
        } else {
            status = StatusOf(hr);
        }
        if (status != FlashSucceeded) printIt(flashInfo, status, used);
        // A type whose values the request does not give became "choose",
        // and nothing was there to choose from: the request was incomplete.
        FlashFailureDetail detail;
        detail.code = hr;
        if (status != FlashSucceeded && hr != S_OK && m_comFlashManager)
        {
            m_comFlashManager->GetFailureDetail(&detail.T, &detail.P, &detail.residual);
            m_comFlashManager->GetFailureFractions(&detail.below, &detail.above);
        }
        if (status != FlashSucceeded)
            RecordFailure(type != DefaultFlash ? type : used, status,
                          used == DefaultFlash ? FlashFailureKind::Incomplete : FlashFailureKind::ByStatus, &detail);
    } else {
        RecordFailure(type != DefaultFlash ? type : used, status, FlashFailureKind::NotSetUp);
    }

    const int n = flashInfo->GetNumberOfPhases();
    flashInfo->SetVapourLocation(-32767);
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = flashInfo->GetPhase(i);
        if (ph && ph->GetPhaseType() == Vapour) flashInfo->SetVapourLocation(i);
    }
    PhaseInfo* feed = flashInfo->GetPhase(0);
    feed->SetState(used);
    m_lastFeedTemperature = feed->GetTemperature();
    if (type != HomotopyTsatFlash) restore();
    return status;
}

bool FlashManager::CheckData() {
    m_singleComponent = 0;
    if (!m_flashInfo || !m_flashControl) return false;
    PropertyInfo* info = m_flashInfo->GetPropertyInfo();
    PhaseInfo* feed = m_flashInfo->GetPhase(0);
    if (!info || !feed || !feed->GetComposition()) return false;
    const int nc = info->GetNC();
    if (nc < 1 || static_cast<int>(feed->GetCount()) < nc) return false;
    double* z = feed->GetComposition();
    double sum = 0.0;
    int positive = 0;
    for (int i = 0; i < nc; ++i) {
        // A fraction that is not a number is as unusable as a negative one.
        if (std::isnan(z[i]) || z[i] < -1e-30) return false;
        if (z[i] <= 0.0) {
            z[i] = 0.0;
            continue;
        }
        sum += z[i];
        ++positive;
    }
    if (positive == 0 || !std::isfinite(sum)) return false;
    if (positive == 1) m_singleComponent = 1;
    // A feed normalised before stays as it is: dividing again by a sum that
    // differs from one only by rounding would move the fractions by a bit
    // with every flash, and the answer of a near-critical state with them.
    if (std::fabs(sum - 1.0) > 1e-14)
        for (int i = 0; i < nc; ++i) z[i] /= sum;
    return true;
}

void FlashManager::CheckPhaseComposition() {
    const int n = m_flashInfo->GetNumberOfPhases();
    const int nc = m_flashInfo->GetPropertyInfo()->GetNC();
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        if (!ph || ph->GetPhaseType() == NoPhaseType) continue;
        double* x = ph->GetComposition();
        if (!x || x[0] == kEmpty) continue;
        const int count = std::min(nc, static_cast<int>(ph->GetCount()));
        double sum = 0.0;
        bool clipped = false;
        for (int k = 0; k < count; ++k) {
            const double v = std::isnan(x[k]) ? 0.0 : std::min(std::max(x[k], 0.0), 1.0);
            if (v != x[k]) clipped = true;
            x[k] = v;
            sum += v;
        }
        if (sum < 1e-10) {
            x[0] = kEmpty;
        } else if (clipped) {
            for (int k = 0; k < count; ++k) x[k] /= sum;
        }
    }
}

bool FlashManager::PackPhaseInfo() {
    // Phase pointers are swapped through the public phase array of the record.
    const int n = m_flashInfo->GetNumberOfPhases();
    bool moved = false;
    auto swapPhases = [&](int a, int b) {
        PhaseInfo* pa = m_flashInfo->GetPhase(a);
        PhaseInfo* pb = m_flashInfo->GetPhase(b);
        PhaseInfo tmp(*pa);
        *pa = *pb;
        *pb = tmp;
        moved = true;
    };
    // Known phases first.
    int known = n;
    for (int i = 1; i <= n; ++i) {
        if (m_flashInfo->GetPhase(i)->GetPhaseType() != NoPhaseType) continue;
        int j = i + 1;
        while (j <= n && m_flashInfo->GetPhase(j)->GetPhaseType() == NoPhaseType) ++j;
        if (j > n) {
            known = i - 1;
            break;
        }
        swapPhases(i, j);
    }
    // Among them, those of known fraction first.
    for (int i = 1; i <= known; ++i) {
        if (m_flashInfo->GetPhase(i)->GetPhaseFraction() != kEmpty) continue;
        int j = i + 1;
        while (j <= known && m_flashInfo->GetPhase(j)->GetPhaseFraction() == kEmpty) ++j;
        if (j > known) break;
        swapPhases(i, j);
    }
    return moved;
}

void FlashManager::RecordInputPhases() {
    m_inputCount = 0;
    m_flashInfo->SetVapourLocation(-32767);
    const int n = m_flashInfo->GetNumberOfPhases();
    const int specType = m_flashInfo->GetSpecPhaseType();
    bool matched = false;
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        if (ph->GetState() == PhaseInfo::kInactive || ph->GetPhaseType() == NoPhaseType) continue;
        if (m_inputCount < 10) m_inputTypes[m_inputCount++] = ph->GetPhaseType();
        if (ph->GetPhaseType() == Vapour) m_flashInfo->SetVapourLocation(i);
        if (!matched && ph->GetPhaseType() == specType) {
            *m_specPhase = *ph;
            matched = true;
        }
    }
    for (int i = 1; i <= n; ++i) m_flashInfo->GetPhase(i)->SetState(PhaseInfo::kGiven);
    PhaseInfo* feed = m_flashInfo->GetPhase(0);
    m_specPhase->SetTemperature(feed->GetTemperature());
    m_specPhase->SetPressure(feed->GetPressure());
    if (!matched) m_specPhase->SetState(PhaseInfo::kInactive);
}

double FlashManager::FeedValue(int which) const {
    PhaseInfo* feed = m_flashInfo->GetPhase(0);
    switch (which) {
        case kP:
            return feed->GetPressure();
        case kT:
            return feed->GetTemperature();
        case kH:
            return feed->PhaseProperty(Enthalpy);
        default:
            return feed->PhaseProperty(Entropy);
    }
}

double FlashManager::SpecPhaseFraction() const {
    const int specType = m_flashInfo->GetSpecPhaseType();
    if (specType == NoPhaseType) return kEmpty;
    const int n = m_flashInfo->GetNumberOfPhases();
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        if (ph->GetPhaseType() == specType) return ph->GetPhaseFraction();
    }
    return kEmpty;
}

QuarnFlashType FlashManager::GetDefaultFlashType() {
    const bool P = Given(FeedValue(kP)), T = Given(FeedValue(kT)), H = Given(FeedValue(kH)),
               S = Given(FeedValue(kS)), V = Given(SpecPhaseFraction());
    if (m_singleComponent) {
        // One component: a given fraction decides between the one temperature
        // and pressure of coexistence.
        if (P && V) return PVFlash;
        if (T && V) return TVFlash;
        if (P && T) return PTFlash;
    } else {
        if (P && T) return PTFlash;
        if (P && V) return PVFlash;
    }
    if (P && H) return PHFlash;
    if (P && S) return PSFlash;
    if (T && V) return TVFlash;
    if (T && H) return THFlash;
    if (T && S) return TSFlash;
    if (H && V) return HVFlash;
    return DefaultFlash;
}

QuarnFlashType FlashManager::FixUpFlashType(QuarnFlashType type) {
    const bool P = Given(FeedValue(kP)), T = Given(FeedValue(kT)), H = Given(FeedValue(kH)),
               S = Given(FeedValue(kS)), V = Given(SpecPhaseFraction());
    auto saturation = [&](bool given, double fraction, QuarnFlashType to) {
        return given && SetUpSaturationCalaulation(fraction) ? to : DefaultFlash;
    };
    switch (type) {
        case PTFlash:
            return P && T ? type : DefaultFlash;
        case PHFlash:
            return P && H ? type : DefaultFlash;
        case PSFlash:
            return P && S ? type : DefaultFlash;
        case PVFlash:
            return P && V ? type : DefaultFlash;
        case THFlash:
            return T && H ? type : DefaultFlash;
        case TSFlash:
            return T && S ? type : DefaultFlash;
        case TVFlash:
            return T && V ? type : DefaultFlash;
        case HVFlash:
            return H && V ? type : DefaultFlash;
        case BubblePointPFlash:
            return saturation(P, 0.0, PVFlash);
        case BubblePointTFlash:
            return saturation(T, 0.0, TVFlash);
        case DewPointPFlash:
            return saturation(P, 1.0, PVFlash);
        case DewPointTFlash:
            return saturation(T, 1.0, TVFlash);
        case SaturationT0Flash:
            return saturation(T, 0.0, SaturationT0Flash);
        case SaturationT1Flash:
            return saturation(T, 1.0, SaturationT1Flash);
        case HomotopyTsatFlash:
            return P && V ? type : DefaultFlash;
        default:
            return type;
    }
}

bool FlashManager::SetUpSaturationCalaulation(double fraction) {
    if (m_flashInfo->GetVapourLocation() == -32767) {
        if (m_inputCount >= m_flashInfo->GetNumberOfPhases()) return false;
        const int location = m_inputCount + 1;
        m_flashInfo->SetVapourLocation(location);
        m_flashInfo->GetPhase(location)->SetPhaseType(Vapour);
        if (m_inputCount < 10) m_inputTypes[m_inputCount++] = Vapour;
    }
    m_flashInfo->SetSpecPhaseType(Vapour);
    m_flashInfo->GetPhase(m_flashInfo->GetVapourLocation())->SetPhaseFraction(fraction);
    return true;
}

HRESULT FlashManager::SetCOMCalvex(unsigned char flag) {
    if (!OnMainThread()) {
        SetUpFrame frame{this, flag, E_FAIL};
        SystemRoutine(&SetUpRoutine, reinterpret_cast<long long>(&frame));
        return frame.result;
    }
    HRESULT hr = S_OK;
    // Each step runs only while every earlier call succeeded; after a failure
    // the keys of the later steps are reported with the same result.
    auto report = [&](const char* key) { ErrorMsg(key, static_cast<long>(hr)); };
    ComponentList* list = m_flashInfo && m_flashInfo->GetPropertyInfo() ? m_flashInfo->GetPropertyInfo()->Get_pCL()
                                                                          : nullptr;
    ICompoundCollection* compounds = COMCompoundCollectionOf(list);

    // 1. The phase collection.
    if (m_flashControl && !m_phaseCollection) {
        IDispatch* object = nullptr;
        hr = CreateCOMObjectOnMainThread(CLSID_CalvexPhaseCollection, &object);
        if (hr != S_OK) {
            report("COMCalvex-CreateCOMObjectPhaseCollectionFailed");
            report("COMCalvex-QIFailed");
        } else {
            hr = object->QueryInterface(IPhaseCollection::iid, reinterpret_cast<void**>(&m_phaseCollection));
            if (hr != S_OK) {
                m_phaseCollection = nullptr;
                report("COMCalvex-QIFailed");
            }
            ReleaseObject(object);
        }
    }
    // 2. The real array.
    if (!m_realArray) {
        if (hr == S_OK) {
            hr = CreateCOMObjectOnMainThread(CLSID_RealArray, &m_realArrayObject);
            if (hr != S_OK) m_realArrayObject = nullptr;
        }
        if (hr != S_OK) {
            report("COMCalvex-CreateCOMObjectRealArrayFailed");
        } else {
            hr = m_realArrayObject->QueryInterface(IRealArray::iid, reinterpret_cast<void**>(&m_realArray));
            if (hr != S_OK) m_realArray = nullptr;
        }
        if (hr != S_OK) report("COMCalvex-QIFailed");
    }
    // 3. Registration of the property ids.
    IPhaseRegistration* registration = nullptr;
    if (hr == S_OK) {
        hr = m_phaseCollection ? m_phaseCollection->QueryInterface(IPhaseRegistration::iid,
                                                                   reinterpret_cast<void**>(&registration))
                               : E_POINTER;
        if (hr != S_OK) registration = nullptr;
    }
    if (hr != S_OK) report("COMCalvex-QIFailed");
    if (hr == S_OK) hr = registration->Register(m_package ? m_package->GetCOMCalvexEnum() : nullptr);
    if (registration) registration->Release();
    if (hr != S_OK) report("COMCalvex-RegisterPropertyFailed");
    // 4. The collection over the components and the request's phases.
    if (hr == S_OK) hr = m_phaseCollection->SetUp(compounds, m_flashInfo->GetNumberOfPhases(), 1);
    if (hr != S_OK) report("COMCalvex-PhaseFinalizeFailed");
    // 5. The overall phase.
    if (m_overallPhase) {
        ReleaseObject(m_overallPhase);
        m_overallPhase = nullptr;
    }
    if (hr == S_OK) {
        IDispatch* overall = nullptr;
        if (m_phaseCollection->GetOverallPhase(1, 0, &overall) == S_OK && overall) {
            hr = overall->QueryInterface(ICalvexPhase::iid, reinterpret_cast<void**>(&m_overallPhase));
            if (hr != S_OK) m_overallPhase = nullptr;
            ReleaseObject(overall);
        }
    }
    if (hr != S_OK) report("COMCalvex-PhaseFinalizeFailed");
    // 6. The property manager finishes its models over the components.
    ICalvexPropertyManager* manager = m_package ? m_package->GetCOMPropertyManager() : nullptr;
    if (manager) {
        ICalvexPropertyManagerAux* aux = nullptr;
        if (hr == S_OK) {
            hr = manager->QueryInterface(ICalvexPropertyManagerAux::iid, reinterpret_cast<void**>(&aux));
            if (hr != S_OK) aux = nullptr;
        }
        if (hr != S_OK) report("COMCalvex-PhaseFinalizeFailed");
        if (hr == S_OK) hr = aux->SetCompoundCollection(compounds);
        if (hr != S_OK) report("COMCalvexFailureInFinishPkg");
        if (hr == S_OK) hr = aux->SetCompoundCollection(compounds);
        if (hr == S_OK) hr = aux->Finish();
        if (hr != S_OK) report("COMCalvex-PhaseFinalizeFailed");
        if (aux) aux->Release();
    }
    return hr;
}

bool FlashManager::SetPhaseCollectionFromPhases(QuarnFlashType used) {
    if (g_lastSetUp != this) {
        m_comReady = 0;
        g_lastSetUp = this;
    }
    if (!m_package) return false;
    if (!m_comReady) {
        SetCOMCalvex(true);
        SetCOMFlashManager(m_package->GetCOMFlashMgr());
        m_comReady = 1;
    }
    if (!m_realArray || !m_phaseCollection) return false;
    const int nc = m_flashInfo->GetPropertyInfo()->GetNC();
    PhaseInfo* feed = m_flashInfo->GetPhase(0);
    HRESULT hr = m_realArray->put_Size(nc);
    if (hr == S_OK) hr = m_realArray->SetValues(nc, feed->GetComposition());
    if (hr != S_OK) return false;
    if (!m_overallPhase || m_overallPhase->SetComposition(m_realArray) != S_OK) {
        m_phaseCollection->SetOption(131);
        if (m_overallPhase) m_overallPhase->SetOption(128);
    }
    if (!m_overallPhase) return false;

    // The overall phase still holds the state of the previous result: only
    // what this type specifies may reach the flash.
    if (hr == S_OK) hr = m_overallPhase->put_Temperature(kEmpty);
    if (hr == S_OK) hr = m_overallPhase->put_Pressure(kEmpty);
    if (hr == S_OK) hr = m_overallPhase->put_PhaseFraction(kEmpty);
    // The values each flash type needs, on the overall phase.
    auto is = [used](std::initializer_list<int> types) {
        for (int t : types)
            if (used == t) return true;
        return false;
    };
    // The overall phase keeps the state of the last flash, its result among
    // it: what this type does not give must not be taken as given.
    if (hr == S_OK) hr = m_overallPhase->put_Pressure(kEmpty);
    if (hr == S_OK) hr = m_overallPhase->put_Temperature(kEmpty);
    if (hr == S_OK) hr = m_overallPhase->put_PhaseFraction(kEmpty);
    if (hr == S_OK && is({PTFlash, PHFlash, PSFlash, PVFlash, HomotopyTsatFlash}))
        hr = m_overallPhase->put_Pressure(feed->GetPressure());
    if (hr == S_OK && is({PTFlash, THFlash, TSFlash, TVFlash, SaturationT0Flash, SaturationT1Flash, HomotopyTsatFlash}))
        hr = m_overallPhase->put_Temperature(feed->GetTemperature());
    if (hr == S_OK && is({PVFlash, TVFlash, HVFlash, SaturationT0Flash, SaturationT1Flash, HomotopyTsatFlash})) {
        const int location = m_flashInfo->GetVapourLocation();
        if (location >= 1 && location <= m_flashInfo->GetNumberOfPhases())
            hr = m_overallPhase->put_PhaseFraction(m_flashInfo->GetPhase(location)->GetPhaseFraction());
    }
    if (hr == S_OK && is({PHFlash, THFlash, HVFlash})) hr = m_overallPhase->put_Enthalpy(feed->PhaseProperty(Enthalpy));
    if (hr == S_OK && is({PSFlash, TSFlash})) hr = m_overallPhase->put_Entropy(feed->PhaseProperty(Entropy));
    if (hr == S_OK && used == HomotopyTsatFlash)
        hr = m_overallPhase->put_Homotopy(m_flashInfo->GetPropertyInfo()->GetStateWord());
    return hr == S_OK;
}

bool FlashManager::SetPhasesFromPhaseCollection() {
    PhaseInfo* feed = m_flashInfo->GetPhase(0);
    PropertyInfo* info = m_flashInfo->GetPropertyInfo();
    const int nc = info->GetNC();
    double T = kEmpty, P = kEmpty;
    HRESULT hr = m_overallPhase->get_Temperature(&T);
    if (hr == S_OK) hr = m_overallPhase->get_Pressure(&P);
    if (hr != S_OK) return false;
    feed->SetTemperature(T);
    feed->SetPressure(P);
    info->SetTemperature(T);
    info->SetPressure(P);
    LONG m = 0;
    hr = m_phaseCollection->get_NumberOfPhases(&m);
    if (hr != S_OK) return false;
    const int n = m_flashInfo->GetNumberOfPhases();
    int next = 1;
    for (LONG k = 0; k < m && hr == S_OK; ++k) {
        IDispatch* object = nullptr;
        hr = m_phaseCollection->GetPhase(k, &object);
        if (hr != S_OK) break;
        ICalvexPhase* phase = nullptr;
        hr = object->QueryInterface(ICalvexPhase::iid, reinterpret_cast<void**>(&phase));
        object->Release();
        if (hr != S_OK) break;
        LONG exists = 0;
        hr = phase->get_Exists(&exists);
        if (hr == S_OK && exists == 1 && next <= n) {
            PhaseInfo* out = m_flashInfo->GetPhase(next++);
            out->SetState(PhaseInfo::kCalculated);
            double v = kEmpty;
            if (hr == S_OK && (hr = phase->get_Temperature(&v)) == S_OK) out->SetTemperature(v);
            if (hr == S_OK && (hr = phase->get_Pressure(&v)) == S_OK) out->SetPressure(v);
            if (hr == S_OK && (hr = phase->get_PhaseFraction(&v)) == S_OK) out->SetPhaseFraction(v);
            if (hr == S_OK) hr = phase->GetComposition(m_realArray);
            if (hr == S_OK && static_cast<int>(out->GetCount()) >= nc)
                hr = m_realArray->GetValues(nc, out->GetComposition());
            LONG code = 1;
            if (phase->get_PhaseType(&code) != S_OK) code = 1;
            out->SetPhaseType(PhaseOfCode(code));
        }
        phase->Release();
    }
    for (int i = next; i <= m && i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        ph->SetState(PhaseInfo::kInactive);
        ph->SetPhaseFraction(0.0);
    }
    return hr == S_OK;
}

void FlashManager::RecordFailure(QuarnFlashType type, QuarnFlashStatus status, FlashFailureKind kind,
                                 const FlashFailureDetail* detail) {
    m_lastFailure = FlashFailureText(type, m_flashInfo, status, kind, detail);
    // Every failure, the probes of envelopes and diagrams among them, goes
    // to the verbose log; the callers that show the failure to the user
    // report it themselves.
    plat::LogMessage(plat::LogKind::Debug, "FlashFailed",
                     plat::MakeArgs(static_cast<int>(type), static_cast<int>(status)), m_lastFailure.str());
}

void FlashManager::printIt(FlashInfo* flashInfo, QuarnFlashStatus status, QuarnFlashType used) {
    // The trace is written only when its file is already there.
    FILE* probe = std::fopen("FLSH_TST.txt", "r");
    if (!probe) return;
    std::fclose(probe);
    FILE* f = std::fopen("FLSH_TST.txt", "a");
    if (!f) return;
    PhaseInfo* feed = flashInfo->GetPhase(0);
    const double T = feed->GetTemperature();
    std::fprintf(f, "\n%s", TypeName(used));
    if (status == FlashSucceeded)
        std::fprintf(f, " Flash succeeded");
    else
        std::fprintf(f, " Flash failed (%i)", static_cast<int>(status));
    std::fprintf(f, "  P = %13.5e kPa  T = %10.5f C\n", feed->GetPressure(), T > 0.0 ? T - 273.15 : T);
    PropertyInfo* info = flashInfo->GetPropertyInfo();
    ComponentList* list = info ? info->Get_pCL() : nullptr;
    const int nc = info ? info->GetNC() : 0;
    std::fprintf(f, "Comps: ");
    for (int i = 0; list && i < nc && i < static_cast<int>(list->NC()); ++i) {
        IndexedComponentInfo* e = (*list)[i];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        std::fprintf(f, "  %s", c ? c->GetName().c_str() : "");
    }
    std::fprintf(f, "\n    z: ");
    for (int i = 0; i < nc; ++i) std::fprintf(f, " %16.8e ", feed->GetComposition()[i]);
    std::fprintf(f, "\n");
    if (double* y = flashInfo->GetComposition(Vapour)) {
        std::fprintf(f, "    y: ");
        for (int i = 0; i < nc; ++i) std::fprintf(f, " %16.8e ", y[i]);
        std::fprintf(f, "\n");
    }
    if (double* x = flashInfo->GetComposition(Liquid1)) {
        std::fprintf(f, "    x: ");
        for (int i = 0; i < nc; ++i) std::fprintf(f, " %16.8e ", x[i]);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

QuarnFlashStatus FlashManager::CheckRequestedPhases() {
    const int n = m_flashInfo->GetNumberOfPhases();
    const int nc = m_flashInfo->GetPropertyInfo()->GetNC();
    for (int i = 0; i < 10; ++i) m_claimed[i] = 0;
    bool pending[10] = {};
    for (int k = 0; k < m_inputCount; ++k) {
        pending[k] = true;
        for (int i = 1; i <= n && i <= 10; ++i) {
            PhaseInfo* ph = m_flashInfo->GetPhase(i);
            if (m_claimed[i - 1] || ph->GetPhaseType() != m_inputTypes[k]) continue;
            m_claimed[i - 1] = 1;
            if (ph->GetPhaseFraction() == kEmpty) ph->SetPhaseFraction(0.0);
            pending[k] = false;
            break;
        }
    }
    for (int k = 0; k < m_inputCount; ++k) {
        if (!pending[k]) continue;
        for (int i = 1; i <= n && i <= 10; ++i) {
            PhaseInfo* ph = m_flashInfo->GetPhase(i);
            if (m_claimed[i - 1] || ph->GetPhaseFraction() != kEmpty) continue;
            m_claimed[i - 1] = 1;
            ph->SetPhaseType(m_inputTypes[k]);
            for (int c = 0; c < nc && c < static_cast<int>(ph->GetCount()); ++c)
                ph->GetComposition()[c] = m_flashInfo->GetPhase(0)->GetComposition()[c];
            break;
        }
    }
    return FlashSucceeded;
}

void FlashManager::FixUpFlashFailed() {
    const int n = m_flashInfo->GetNumberOfPhases();
    m_flashInfo->SetVapourLocation(-32767);
    const double T = m_specPhase->GetTemperature();
    const double P = m_specPhase->GetPressure();
    for (int i = 0; i <= n; ++i) {
        m_flashInfo->GetPhase(i)->SetTemperature(T);
        m_flashInfo->GetPhase(i)->SetPressure(P);
    }
    bool specRestored = false;
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        if (i > m_inputCount) {
            ph->SetState(PhaseInfo::kInactive);
            continue;
        }
        const int type = m_inputTypes[i - 1];
        if (!specRestored && type == m_flashInfo->GetSpecPhaseType() && m_specPhase->GetState() != PhaseInfo::kInactive) {
            *ph = *m_specPhase;
            specRestored = true;
        }
        ph->SetPhaseType(type);
        ph->SetState(PhaseInfo::kGiven);
        if (ph->GetComposition()) ph->GetComposition()[0] = kEmpty;
        if (ph->GetPhaseFraction() == kEmpty) ph->SetPhaseFraction(0.0);
        if (type == Vapour) m_flashInfo->SetVapourLocation(i);
    }
}
