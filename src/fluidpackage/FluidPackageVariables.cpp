// The fluid package's variables as the host reads and writes them: the
// estimation settings, the interaction-parameter matrices, the flash
// settings, texts, dimensions, choice lists and attached objects.
//
// Temperatures cross this interface in kelvin (the host shows them in
// degrees Celsius); the estimation temperature is kept in degrees Celsius.
// Pressures are kPa. A value of -32767 is the empty value and passes
// unchanged.
#include <cmath>
#include <initializer_list>

#include "bramcore/CaseManager.h"
#include "components/CompName.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "flash/FlashControl.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/PropertyPackageInfo.h"
#include "host/Module.h"
#include "models/liquid/AijEstimation.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

namespace {

constexpr double kEmpty = -32767.0;
// Shown in the parameter matrix for a Henry pair whose value the Henry-pair
// matrix shows, and in the Henry-pair matrix for every other pair: the one
// empty value.
constexpr double kShownElsewhere = -32767.0;
constexpr double kCelsius = 273.15;
// The largest numbers the package's settings take: far beyond any model or
// flash, small enough that no arithmetic on them overflows.
using plat::kMaxPressureKPa;
using plat::kMaxTemperatureK;
constexpr double kMaxParameter = 1.0e8;      // an interaction parameter, in its own unit
constexpr int kMaxFlashIterations = 100000;
constexpr int kMaxEstimationPoints = 10000;
// The widest range of a whole-number setting: the int's own.
constexpr double kMaxInt = 2147483647.0;
// Entry statuses of the estimation settings.
enum EstEntry { EstT = 0, EstP = 1, EstLow = 2, EstUp = 3, EstPoints = 4 };

// A null type never matches, so an object type that is not set up is passed over instead of being
// compared with a description that has no type either.
bool IsObjectVar(const VarDescription& vd, const ObjectTypeInfo* type, int number) {
    return type && vd.objectType == type && vd.Number() == number;
}
bool Named(const VarDescription& vd, const char* name, int number) {
    return vd.VariableIs(name) && vd.Number() == number;
}
// Exactly two spellings are compared, so a mixed one such as "Cn" matches neither. A null set
// gives false, which lets callers ask before they know whether a set is shown.
bool IsKey(const IPInfo* set, const char* lower, const char* upper) {
    return set && (set->GetName() == lower || set->GetName() == upper);
}
bool IsChienNull(const IPInfo* set) {
    return IsKey(set, "cn", "CN");
}

// The sets whose Henry pairs keep values in the parameter matrix itself.
bool KeepsHenryPairs(const IPInfo* set) {
    // The set is read without a null test, so the caller must hold one; PutParameter returns early
    // when no set is shown. The names are matched exactly, once in small and once in capital
    // letters.
    for (const char* key : {"cn", "pr", "prsv", "srk", "rk", "virial", "kd", "zj", "CN", "PR", "PRSV", "SRK",
                            "RK", "VIRIAL", "KD", "ZJ"})
        if (set->GetName() == key) return true;
    return false;
}

// Activity-model databases whose Henry pairs are shown in the Henry-pair
// matrix.
bool IsHenryDatabase(const IPInfo* set) {
    std::string path = set->GetOriginatingDB().str();
    // Cuts the folders off at the last slash of either kind, so "data\nrtl.dat" and
    // "data/nrtl.dat" both leave "nrtl.dat". A path without a slash is taken whole. The file name
    // is then compared without regard to case.
    const size_t slash = path.find_last_of("/\\");
    const Text file(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const char* name : {"gnrtl.dat", "nrtl.dat", "uq.dat", "marg.dat", "vanl.dat", "wl.dat"})
        if (file.EqualsNoCase(name)) return true;
    return false;
}

// The code is the position in the table, so the order of the texts must stay as it is. Codes 8 and
// 9 are listed as "NONE" and ScopeAllows keeps them out of the lists; a code outside 0 to 12 gets
// the same text.
const char* MethodText(int code) {
    static const char* const texts[13] = {"UNIFAC-VLE",
                                          "UNIFAC-LLE",
                                          "Regular Solution",
                                          "Insoluble",
                                          "Henry Law",
                                          "DROMI Hydrocarbon kij",
                                          "DROMI Water kij",
                                          "Zero kij",
                                          "NONE",
                                          "NONE",
                                          "Infinite Dilution",
                                          "Infinite Dilution + UNIFAC",
                                          "Azeotrope"};
    return code >= 0 && code < 13 ? texts[code] : "NONE";
}

// Codes 0 to 7 are open to each scope, and 10 to 12 to scope 1 alone. Code 11 therefore passes for
// scope 1 and fails for scopes 0 and 2, while 8, 9 and negative codes fail for all three.
// MethodItemCount, MethodCodeOfItem and BuildMethodEnum all filter through this one test, which is
// what keeps their item numbers in step.
bool ScopeAllows(int scope, int code) {
    if (code >= 0 && code <= 7) return true;
    return scope == 1 && code >= 10 && code <= 12;
}

// The number of items of a scope's list of methods for a set.
int MethodItemCount(const IPInfo* set, int scope) {
    // Counts with the filter that BuildMethodEnum uses, so the result is the length of the list
    // the host is shown. Without a set it is 0.
    int items = 0;
    for (int n = 0; set && n < set->NEstimationMethods(); ++n)
        if (ScopeAllows(scope, set->EstimationMethodAt(n))) ++items;
    return items;
}

// Takes the caller's pointer by reference: the old list is let go through Release and the member
// itself then points to a new, empty list. Entries of an earlier build therefore cannot pile up in
// the next one.
VarEnumInfo* Renew(VarEnumInfo*& list) {
    if (list) list->Release();
    list = new VarEnumInfo();
    return list;
}

}  // namespace

// One number shared by all packages, since it is a static inside the function. It is returned by
// reference, so a caller can set it as well as read it. Readers in this code look up a foreign
// databank only when it is above 0.
int& FluidPackage::ForeignDatabankKind() {
    static int kind = 0;
    return kind;
}

// ---- Attached objects --------------------------------------------------------

AvailCompList* FluidPackage::GetAvailCompList() {
    // Built on first request. The member is set before the two calls that follow, because neither
    // is handed the new list as an argument.
    if (!myAvailCompList) {
        myAvailCompList = new AvailCompList(this);
        ApplyRecalledAvailSettings();
        HandAvailCompListToSetup();
    }
    return myAvailCompList;
}

// Lets go of what was built for the host. Each pointer is set to null after its object goes, so a
// second call finds nothing left to delete, and GetAvailCompList can build a new list later. The
// list is handed to the setup again after its pointer is cleared, mirroring the call made when it
// was created.
void FluidPackage::ReleaseHostFace() {
    delete myDialogue;
    myDialogue = nullptr;
    delete myAvailCompList;
    myAvailCompList = nullptr;
    HandAvailCompListToSetup();
    delete myAijEstimation;
    myAijEstimation = nullptr;
    // Goes over the addresses of the members, not copies of their values, so that the null is
    // written into the members themselves.
    for (VarEnumInfo** e : {&myPaneEnum, &myChienTypeEnum}) {
        if (*e) (*e)->Release();
        *e = nullptr;
    }
}

// Resolves one link of the description to an object of this package and leaves the rest of the
// chain to that object. Descriptions that match none of the kinds here go to the base class whole.
Viewable* FluidPackage::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    Viewable* found = nullptr;
    if (IsObjectVar(vd, AvailCompListObject, 200)) {
        found = GetAvailCompList();
    } else if (IsObjectVar(vd, ComponentManagerObject, 200)) {
        found = myComponentManager;
    } else if ((IsObjectVar(vd, CompObject, 200) || IsObjectVar(vd, QnPureCompObject, 200)) &&
               vd.IndexCount() >= 1) {
        // The index count is tested before the offset is read. An index outside the components
        // held gives null, not a component.
        const int i = vd.Offset(1);
        found = (myComponentManager && i >= 0 && i < myComponentManager->ActualNC())
                    ? myComponentManager->Comp(i)
                    : nullptr;
    } else if (IsObjectVar(vd, COMFPackSetupObject, 100) ||
               (vd.VariableIs("COMFPackSetup") && vd.Number() == 100)) {
        found = myCOMSetup;
    } else {
        return Viewable::AttachedObject(vd);
    }
    // Further links are followed from the object found. When nothing was found, null is returned
    // even if links remain, so a chain stops at its first missing object.
    if (found && vd.GetNextLink()) return found->AttachedObject(*vd.GetNextLink());
    return found;
}

// The reverse of AttachedObject: the names and numbers written here must stay those it recognises,
// or an object could not be found again by its name.
Text FluidPackage::AttachedName(Viewable* obj) {
    // Null is handled first because a member that is not set would otherwise compare equal to it
    // and give a name to nothing.
    if (!obj) return Viewable::AttachedName(obj);
    // Compared with the member directly, so that asking for a name does not create the list.
    if (obj == myAvailCompList) return Text("AvailCompList.200");
    if (obj == myComponentManager) return Text("ComponentManager.200");
    if (obj == myCOMSetup) return Text("COMFPackSetup.100");
    // Components are found by comparing pointers and are named by component name, not by position,
    // as in "Comp.200(Water)".
    for (int i = 0; myComponentManager && i < myComponentManager->ActualNC(); ++i)
        if (obj == myComponentManager->Comp(i))
            return Text::Format("Comp.200(%s)", myComponentManager->Comp(i)->GetName().c_str());
    return Viewable::AttachedName(obj);
}

// ---- Helpers -------------------------------------------------------------------

bool FluidPackage::HasHenryComponent(int i, int j) const {
    // One Henry component is enough to make a Henry pair. An index out of range, or a missing
    // component, counts as not Henry, so callers may pass offsets they have not yet checked.
    if (!myComponentManager) return false;
    for (int k : {i, j}) {
        ComponentInfo* c =
            (k >= 0 && k < myComponentManager->ActualNC()) ? myComponentManager->Comp(k) : nullptr;
        if (c && c->IsHenry() == 1) return true;
    }
    return false;
}

// The position counts from 0, unlike the choice list of sets, where 0 stands for no set. Null
// comes back for a missing list or a position outside it.
IPInfo* FluidPackage::HeldSet(int k) const {
    IPInfoList* sets = GetIPInfoList();
    if (!sets || k < 0 || k >= sets->Count()) return nullptr;
    return (*sets)[k];
}

// Turns a position in a scope's filtered list into the method's code. If a set offers the codes 0,
// 10 and 3, item 1 is code 3 in scope 0, where 10 is skipped, but code 10 in scope 1. Without a
// set, or past the end of the list, the result is -1, which callers treat as no method.
int FluidPackage::MethodCodeOfItem(int scope, int item) const {
    if (!myIPInfo || item < 0) return -1;
    int at = 0;
    for (int n = 0; n < myIPInfo->NEstimationMethods(); ++n) {
        const int code = myIPInfo->EstimationMethodAt(n);
        if (!ScopeAllows(scope, code)) continue;
        // The position moves on only for methods the scope allows, so it counts items as the host
        // sees them and not entries of the set.
        if (at++ == item) return code;
    }
    return -1;
}

// Builds the list whose positions MethodCodeOfItem reads back. The scopes share one member, so
// each call replaces the list of the call before, whichever scope that was for.
VarEnumInfo* FluidPackage::BuildMethodEnum(int scope) {
    VarEnumInfo* list = Renew(myMethodEnum);
    // Clears the remembered positions first, so a method the current set lacks reads -1 and does
    // not keep its place from the set shown earlier.
    if (scope == 1)
        for (int& item : myDialogueMethodItem) item = -1;
    int at = 0;
    for (int n = 0; myIPInfo && n < myIPInfo->NEstimationMethods(); ++n) {
        const int code = myIPInfo->EstimationMethodAt(n);
        if (!ScopeAllows(scope, code)) continue;
        // Remembers where codes 10, 11 and 12 land in the dialogue's list. With the codes 0, 10
        // and 3, code 10 is at position 1, so entry 0 becomes 1 and the other two stay -1. This
        // must come before the position is advanced on the next line.
        if (scope == 1 && code >= 10 && code <= 12) myDialogueMethodItem[code - 10] = at;
        list->AddEntry(at++, MethodText(code));
    }
    return list;
}

// The Henry flag: an activity-model database shown while a selected
// component is treated by Henry's law.
static int HenryFlagOf(FluidPackage* fp, IPInfo* set) {
    // The set is tested first, so the components are looked at only for one of the activity-model
    // files. A null set gives 0.
    if (!set || !IsHenryDatabase(set)) return 0;
    for (int i = 0; i < fp->NumberofComponents(); ++i)
        if (fp->GetComponentManager()->Comp(i) && fp->GetComponentManager()->Comp(i)->IsHenry() == 1)
            return 1;
    return 0;
}

// Splits one set between two matrices. For a Henry pair in a set from nrtl.dat, the Henry-pair
// matrix gives the number and the parameter matrix gives the empty value. For the same pair in a
// set from a file that IsHenryDatabase does not list, the flag is 0 and it is the other way round.
// The pair thus shows its number in one matrix at a time.
double FluidPackage::ParameterValue(IPInfo* set, int i, int j, bool henryMatrix) {
    const int n = mySelectedNames.Count();
    if (!set || i < 0 || j < 0 || i >= n || j >= n) return kEmpty;
    // The pane is shared by all sets and may be left over from a longer one: pane 3 does not exist
    // in a set of length 2, so the view goes back to pane 0. This read therefore changes the pane
    // the matrices show.
    if (myIPPane >= set->GetVectorLength()) myIPPane = 0;
    const int pane = set->GetPaneIndex(i, j, myIPPane);
    // The set may have no such pane for this pair; the pane number must not go to GetKij in that
    // case.
    if (pane == plat::kEmptyInt) return kEmpty;
    const bool henryFlag = HenryFlagOf(this, set) != 0;
    if (henryMatrix) {
        if (i == j) return kEmpty;
        if (!HasHenryComponent(i, j) || !henryFlag) return kShownElsewhere;
        return set->GetKij(i, j, pane);
    }
    // A component paired with itself has a parameter only in the virial sets. In the others the
    // diagonal shows as empty, and PutParameter refuses to write it.
    if (i == j) return IsKey(set, "virial", "VIRIAL") ? set->GetKij(i, i, pane) : kEmpty;
    if (HasHenryComponent(i, j) && henryFlag) return kShownElsewhere;
    return set->GetKij(i, j, pane);
}

// Writes to the set now shown. A pair, pane or matrix that cannot take the number is passed over
// without a message, and nothing is broadcast then.
void FluidPackage::PutParameter(int i, int j, double value, bool henryMatrix) {
    const int n = mySelectedNames.Count();
    if (!myIPInfo || i < 0 || j < 0 || i >= n || j >= n) return;
    if (i == j && !IsKey(myIPInfo, "virial", "VIRIAL")) return;
    const int pane = myIPInfo->GetPaneIndex(i, j, myIPPane);
    if (pane == plat::kEmptyInt) return;
    const bool henry = HasHenryComponent(i, j);
    // The Henry-pair matrix takes Henry pairs alone, while the parameter matrix takes the others,
    // plus Henry pairs of the sets that keep them. For a Henry pair in a set named "pr" both
    // matrices write; in a set named "nrtl" only the Henry-pair matrix does. This test goes by the
    // set's name, whereas ParameterValue goes by its database file.
    if (henryMatrix ? !henry : (henry && !KeepsHenryPairs(myIPInfo))) return;
    // Marks the value as given by the user. The broadcasts follow the store, so whoever reacts to
    // them finds the new number in place.
    myIPInfo->PutKij(i, j, pane, value, IPMethodUserSpecified);
    if (myComponentManager) (void)myComponentManager->BroadcastModifiedComponents();
    BroadcastChange(FluidPackageDependent::InteractionParameters, nullptr);
}

// ---- Flash settings --------------------------------------------------------------

double FluidPackage::FlashValue(const VarDescription& vd, bool& handled) {
    handled = true;
    FlashControl* fc = myFlashControl;
    if (!fc) {
        handled = false;
        return kEmpty;
    }
    const int type = vd.Type(), number = vd.Number();
    if (type == 100 && number == 301) return fc->getMaxPhases(0);
    if (type == 100 && number == 302) return fc->getMaxIter(0);
    if (type == 100 && number == 306) return fc->getMaxLiqPhases();
    if (type == 107 && number == 302) return fc->getStabTest(0);
    if (type == 1519) {
        switch (number) {
            case 321:
                return fc->getErrorTolerance(0);
            case 322:
                return fc->getRelativeTolerance(0);
            case 323:
                return fc->getPDelta(0);
            case 324:
                return fc->getTrivialXTol(0);
            case 325:
                return fc->getTrivialKTol(0);
            case 326:
                return fc->getFlashMethod(0);
            case 329:
                return fc->getStableTolerance(0);
            default:
                break;
        }
    }
    if (type == 2 && number == 311) return fc->getPInit(0);
    if (type == 2 && number == 312) return fc->getPMin(0);
    if (type == 2 && number == 313) return fc->getPMax(0);
    if (type == 1 && number == 311) return fc->getTInit(0);
    if (type == 1 && number == 312) return fc->getTMin(0);
    if (type == 1 && number == 313) return fc->getTMax(0);
    if (type == 1517 && number == 321) return fc->getTDelta(0);
    if (type == 1517 && number == 322) return fc->getTTolerance(0);
    if (Named(vd, "PressureDrop", 321)) return fc->getPTolerance(0);
    if (type == 104 && number == 302) return fc->GetConstructionFlag();
    handled = false;
    return kEmpty;
}

// True when the variable is a flash setting (whether or not the write was
// taken).
bool FluidPackage::SpecifyFlash(const VarDescription& vd, double value) {
    FlashControl* fc = myFlashControl;
    if (!fc) return false;
    const int type = vd.Type(), number = vd.Number();
    // Noted from the number as the host gave it. The limit checks below skip the empty value,
    // since -32767 is not a real pressure or temperature to compare.
    const bool empty = plat::IsEmptyValue(value);
    // Tells dependents that a flash setting changed. It is called after the store, so that they
    // read the new value. The phase count has its own broadcast instead.
    const auto changed = [this] { BroadcastChange(FluidPackageDependent::FlashSettings, nullptr); };
    // Each setting checks the number as the host gave it before converting
    // or storing it; a refused one keeps the setting as it was.
    using plat::HostRange;
    const auto accept = [&](const HostRange& range) { return plat::AcceptHostValue(*this, vd, value, range); };
    int n = 0;
    const auto acceptInt = [&](const HostRange& range) { return plat::AcceptHostInt(*this, vd, value, range, n); };

    if (type == 100 && number == 301) {
        // An entry of its list (one phase, a vapour and a liquid, a vapour
        // and two liquids: what the flash solves for), or the empty value
        // for the framework's own. Any other count was cut to the flash's
        // largest without a word.
        if (!acceptInt(HostRange::Count(1, 3).OrEmpty())) return true;
        // Writing the count already held stops here, so dependents are not told of a change that
        // did not happen.
        if (n == fc->getMaxPhases(0)) return true;
        fc->setMaxPhases(n);
        // Dependents are told only if the flash control really holds the count asked for. The
        // empty value cannot be checked that way, because the getter may then give the framework's
        // own count, so it is let through without the comparison.
        if (empty || fc->getMaxPhases(0) == n) BroadcastChange(FluidPackageDependent::MaxPhases, nullptr);
        return true;
    }
    if (type == 100 && number == 302) {
        if (!acceptInt(HostRange::Count(1, kMaxFlashIterations).OrEmpty())) return true;
        if (n != fc->getMaxIter(0)) fc->setMaxIter(n);
        return true;
    }
    if (type == 100 && number == 306) {
        // Fewer liquid phases than equilibrium phases.
        const int most = fc->getMaxPhases(0) - 1;
        // With three equilibrium phases the limit is 1 to 2 liquids, and with two it is exactly 1.
        // With one phase the upper bound would be 0, below the lower bound of 1, so that case is
        // refused with its own text before a range is made. The empty value is exempt.
        if (!empty && most < 1) {
            plat::RefuseHostValue(*this, vd, value, Text("no liquid phase below one equilibrium phase"));
            return true;
        }
        if (!acceptInt(HostRange::Count(1, most).OrEmpty())) return true;
        fc->setMaxLiqPhases(n);
        changed();
        return true;
    }
    if (type == 107 && number == 302) {
        if (!acceptInt(HostRange::Whole(FlashControl::None, FlashControl::Extensive))) return true;
        const int method = n;
        if (method == fc->getStabTest(0)) return true;
        fc->setStabTest(static_cast<FlashControl::StabTestMethod>(method));
        // Reads the setting back and broadcasts only when the flash control kept the method.
        if (fc->getStabTest(0) == method) changed();
        return true;
    }
    if (type == 1519) {
        // Tolerances are positive fractions (the relative one may be 0, its
        // default); the pressure step is a factor between 0.1 and 20.
        switch (number) {
            // This first switch only checks the number and the second one stores it, so a new
            // setting needs a case in both. These three tolerances must be above 0.
            case 321:
            case 324:
            case 325:
                if (!accept(HostRange::Above(0.0, 1.0))) return true;
                break;
            case 322:
                if (!accept(HostRange::Between(0.0, 1.0))) return true;
                break;
            case 323:
                // Both ends are left out: the factor must lie strictly between 0.1 and 20.
                if (!accept(HostRange::Above(0.1, 20.0).BelowHigh())) return true;
                break;
            case 326:
                if (!acceptInt(HostRange::Whole(FlashControl::SuccessiveSubstitution,
                                                FlashControl::AcceleratedSuccessiveSubstitution)))
                    return true;
                break;
            case 329:
                if (!accept(HostRange::Between(0.0, 0.001))) return true;
                break;
            default:
                break;
        }
        switch (number) {
            case 321:
                if (value != fc->getErrorTolerance(0)) {
                    fc->setErrorTolerance(value);
                    changed();
                }
                return true;
            case 322:
                if (value != fc->getRelativeTolerance(0)) {
                    fc->setRelativeTolerance(value);
                    changed();
                }
                return true;
            case 323:
                // A pressure step factor between 0.1 and 20 that moves at all.
                if (value > 0.1 && value < 20.0 && value != 1.0 && value != fc->getPDelta(0)) {
                    fc->setPDelta(value);
                    changed();
                }
                return true;
            case 324:
                if (value != fc->getTrivialXTol(0)) {
                    fc->setTrivialXTol(value);
                    changed();
                }
                return true;
            case 325:
                if (value != fc->getTrivialKTol(0)) changed();
                return true;
            case 326:
                if (value != 1.0) {
                    fc->setFlashMethod(static_cast<FlashControl::FlashCalcMethod>(n));
                    changed();
                }
                return true;
            case 329:
                if (value >= 0.0 && value <= 0.001 && value != fc->getStableTolerance(0)) {
                    fc->setStableTolerance(value);
                    changed();
                }
                return true;
            default:
                // A number of this type without a case here is not claimed as a flash setting, so
                // Specify goes on to its remaining variables and then to the base class.
                return false;
        }
    }
    if (type == 2 && number >= 311 && number <= 313) {
        if (!accept(HostRange::Above(0.0, kMaxPressureKPa).OrEmpty())) return true;
        // Each limit is compared with the other one as stored, so the order of writes matters. To
        // move a range of 1 to 100 kPa up to 200 to 500, the maximum must be written first: a
        // minimum of 200 would be refused while the maximum is still 100. Equal limits are
        // accepted, and the initial pressure is not compared with either.
        if (number == 312 && !empty && value > fc->getPMax(0)) {
            ErrorMsg("MinGreaterThanMaxPressure");
            return true;
        }
        if (number == 313 && !empty && value < fc->getPMin(0)) {
            ErrorMsg("MaxLessThanMinPressure");
            return true;
        }
        // Picks the stored value of the setting being written, so that writing the same number
        // again ends without a broadcast.
        const double now = number == 311 ? fc->getPInit(0) : number == 312 ? fc->getPMin(0) : fc->getPMax(0);
        if (value == now) return true;
        if (number == 311) fc->setPInit(value);
        if (number == 312) fc->setPMin(value);
        if (number == 313) fc->setPMax(value);
        changed();
        return true;
    }
    if (type == 1 && number >= 311 && number <= 313) {
        if (!accept(HostRange::Above(0.0, kMaxTemperatureK).OrEmpty().InCelsius())) return true;
        const double tK = value;
        // The same rule as for the pressures: the two limits may meet but not cross, and each is
        // tested against the stored other one. The comparison is in kelvin on both sides.
        if (number == 312 && !empty && tK > fc->getTMax(0)) {
            ErrorMsg("MinGreaterThanMaxTemp");
            return true;
        }
        if (number == 313 && !empty && tK < fc->getTMin(0)) {
            ErrorMsg("MaxLessThanMinTemp");
            return true;
        }
        const double now = number == 311 ? fc->getTInit(0) : number == 312 ? fc->getTMin(0) : fc->getTMax(0);
        if (tK == now) return true;
        if (number == 311) fc->setTInit(tK);
        if (number == 312) fc->setTMin(tK);
        if (number == 313) fc->setTMax(tK);
        changed();
        return true;
    }
    if (type == 1517 && (number == 321 || number == 322)) {
        // A temperature step or tolerance, in kelvin.
        if (!accept(HostRange::Above(0.0, kMaxTemperatureK))) return true;
        // Unlike the limits above, these two settings do not accept the empty value. The step is
        // number 321 and the tolerance is 322.
        const double now = number == 321 ? fc->getTDelta(0) : fc->getTTolerance(0);
        if (value == now) return true;
        if (number == 321)
            fc->setTDelta(value);
        else
            fc->setTTolerance(value);
        changed();
        return true;
    }
    if (Named(vd, "PressureDrop", 321)) {
        if (!accept(HostRange::Above(0.0, kMaxPressureKPa))) return true;
        if (value != fc->getPTolerance(0)) {
            fc->setPTolerance(value);
            changed();
        }
        return true;
    }
    if (type == 104 && number == 302) {
        // The flag is stored in one unsigned byte. The range keeps the cast below from wrapping,
        // which would turn 256 into 0.
        if (!acceptInt(HostRange::Whole(0, 255))) return true;
        fc->SetConstructionFlag(static_cast<unsigned char>(n));
        return true;
    }
    return false;
}

// Translates the variable into the flash control's status code and asks for that code. When there
// is no flash control or no code fits, it returns false and leaves the state untouched, so
// VariableStatus can go on to the base class.
bool FluidPackage::FlashStatus(const VarDescription& vd, ModifyState& state) {
    if (!myFlashControl) return false;
    const int type = vd.Type(), number = vd.Number();
    // Stays negative until a case matches; the test after the chain relies on real codes being 0
    // or more.
    int code = -1;
    if (type == 100) {
        switch (number) {
            case 301:
                code = FlashControl::MaxPhases;
                break;
            case 302:
                code = FlashControl::MaxIter;
                break;
            case 306:
                code = FlashControl::MaxLiqPhases;
                break;
            // Numbers 304 and 305, and 328 below, have a status here although FlashValue has no
            // case for them.
            case 304:
                code = FlashControl::EnvAvgIter;
                break;
            case 305:
                code = FlashControl::EnvMaxPt;
                break;
            default:
                break;
        }
    } else if (type == 1519) {
        switch (number) {
            case 321:
                code = FlashControl::ErrorTolerance;
                break;
            case 322:
                code = FlashControl::RelativeTolerance;
                break;
            case 323:
                code = FlashControl::PDelta;
                break;
            case 324:
                code = FlashControl::TrivialXTol;
                break;
            case 325:
                code = FlashControl::TrivialKTol;
                break;
            case 328:
                code = FlashControl::EnvMaxStep;
                break;
            case 329:
                code = FlashControl::StableTolerance;
                break;
            default:
                break;
        }
    } else if (type == 2 && number >= 311 && number <= 313) {
        // Counts on the codes for the initial, minimum and maximum pressure following one another
        // in the order of 311, 312 and 313: number 312 gives PInit + 1. The temperatures below
        // count on the same order from TInit, so reordering those codes would mix up the statuses.
        code = FlashControl::PInit + (number - 311);
    } else if (type == 1 && number >= 311 && number <= 313) {
        code = FlashControl::TInit + (number - 311);
    } else if (type == 1517 && number == 321) {
        code = FlashControl::TDelta;
    } else if (type == 1517 && number == 322) {
        code = FlashControl::TTolerance;
    } else if (type == 1503 && number == 321) {
        code = FlashControl::PTolerance;
    }
    if (code < 0) return false;
    // Any count above zero means the setting has been specified; zero and below do not.
    state = myFlashControl->GetStatus(code) > 0 ? ModifySpecified : ModifyNotSpecified;
    return true;
}

// ---- Value ---------------------------------------------------------------------

double FluidPackage::Value(const VarDescription& vd) {
    const int type = vd.Type(), number = vd.Number();
    const int n = mySelectedNames.Count();

    // Estimation settings.
    if (vd.VariableIs("LowFraction")) return myLowFraction;
    if (vd.VariableIs("UpFraction")) return myUpFraction;
    if (vd.VariableIs("PointNum")) {
        if (!myIPInfo) return 0.0;
        // Any selection other than 0 or 1 is read as scope 2, which keeps the index into the
        // per-scope methods within 0 to 2.
        const int scope = myEstimationSelect == 0 || myEstimationSelect == 1 ? myEstimationSelect : 2;
        // The number shown depends on the method chosen. The user's own number applies to codes 0
        // to 2; infinite dilution shows 2, infinite dilution with UNIFAC shows 12, and the rest
        // show 1, as does an item that names no method.
        switch (MethodCodeOfItem(scope, myEstMethodIndex[scope])) {
            case 0:
            case 1:
            case 2:
                return myPointNum;
            case 10:
                return 2.0;
            case 11:
                return 12.0;
            default:
                return 1.0;
        }
    }
    // Converts the stored degrees Celsius to kelvin for the host: 25 is given out as 298.15.
    // Specify does the reverse.
    if (vd.Is(1, 350)) return myEstTemperature + kCelsius;
    if (Named(vd, "EstimationSelect", 230)) return myEstimationSelect;
    if (Named(vd, "Enable", 230)) return 1.0;
    // One flag for each scope, at numbers 230 to 232. The one that matches the selected scope
    // reads 1 and the other two read 0.
    if (vd.VariableIs("EstEnable") && number >= 230 && number <= 232)
        return myEstimationSelect == number - 230 ? 1.0 : 0.0;
    if (type == 105 && number >= 230 && number <= 232) return myEstMethodIndex[number - 230];
    if (vd.Is(100, 200)) return myEstEnabled;

    // Interaction parameters.
    const int i = vd.Offset(1), j = vd.Offset(2);
    if (vd.Is(100, 300)) return ParameterValue(myIPInfo, i, j, false);
    if (vd.Is(100, 290)) return ParameterValue(myIPInfo, i, j, true);
    // The first index picks the set and the next two the pair, so the offsets sit one place later
    // than for the shown set. The number comes straight from the set, without the split between
    // parameter and Henry-pair matrices.
    if (vd.Is(100, 350)) {
        IPInfo* set = HeldSet(i);
        const int a = vd.Offset(2), b = vd.Offset(3);
        if (!set || a < 0 || b < 0 || a >= n || b >= n) return kEmpty;
        const int pane = set->GetPaneIndex(a, b, myIPPane);
        return pane == plat::kEmptyInt ? kEmpty : set->GetKij(a, b, pane);
    }
    if (vd.Is(100, 351)) {
        IPInfoList* sets = GetIPInfoList();
        return sets ? sets->Count() : 0;
    }
    if (vd.Is(100, 352)) {
        IPInfo* set = HeldSet(i);
        if (!set) return kEmpty;
        // A Chien-Null set reports 3 whatever its length, because its fourth pane is the option
        // and not a parameter.
        return IsChienNull(set) ? 3.0 : set->GetVectorLength();
    }
    if (type == 100 && (number == 400 || number == 410 || number == 420)) return i + 1;
    if (vd.Is(105, 233)) return myIPPane;
    if (vd.Is(105, 240)) {
        IPInfoList* sets = GetIPInfoList();
        const int at = (sets && myIPInfo) ? sets->IndexOf(myIPInfo) : -1;
        // Positions are given out counting from 1, so that 0 can mean no set shown. Specify and
        // the choice list use the same numbering.
        return at >= 0 ? at + 1 : 0;
    }
    if (vd.Is(105, 330) || vd.Is(105, 332)) {
        IPInfo* set = number == 330 ? myIPInfo : HeldSet(i);
        // Number 330 reads the shown set with the pair in the first two indexes. Number 332 has
        // the set's position in front, which moves the pair to the second and third.
        const int a = number == 330 ? i : vd.Offset(2), b = number == 330 ? j : vd.Offset(3);
        if (number == 332 && !set) return kEmpty;
        // The diagonal has no model of its own. It reads 7, the entry of asterisks that closes the
        // choice list for this variable. For 330 this holds even when no set is shown.
        if (a >= 0 && a == b) return 7.0;
        if (!set || a < 0 || b < 0 || a >= n || b >= n) return kEmpty;
        return set->ChienNullKijType(a, b);
    }
    if (vd.Is(105, 331))
        return (i >= 0 && i < n && mySelectedNames[i]) ? static_cast<double>(mySelectedNames[i]->GetFamily())
                                                       : kEmpty;
    // Gives 2 only while the option pane, number 3, of a Chien-Null set is shown, and 1 in all
    // other cases.
    if (Named(vd, "ChienMatrixType", 0)) return (IsChienNull(myIPInfo) && myIPPane == 3) ? 2.0 : 1.0;

    // Flash settings.
    bool handled = false;
    const double flash = FlashValue(vd, handled);
    // The flash settings are tried before the remaining flags, so a type and number handled there
    // never reaches the cases below.
    if (handled) return flash;

    // Other numbers and flags.
    if (vd.Is(105, 201)) return myAvailCompList ? myAvailCompList->GetSource() : 0;
    if (vd.Is(105, 320)) return mySupLibraries;
    if (vd.Is(100, 280)) {
        // The cached number is kept only while the mark beside it is set; otherwise reading clears
        // it to 0. The mark is renewed by reading number 282 below, so the order in which the host
        // reads the two matters.
        if (!myMatrixCacheValid) myMatrixCache = 0;
        return myMatrixCache;
    }
    if (vd.Is(100, 282)) {
        myMatrixCacheValid = HenryFlagOf(this, myIPInfo);
        return myMatrixCacheValid;
    }
    if (vd.Is(104, 304)) return myHostReadFlag;
    if (vd.Is(107, 301)) return myLevelSetting;
    if (vd.Is(107, 320)) return myExtraSetting;
    if (vd.Is(100, 220) || vd.Is(100, 225) || vd.Is(104, 308)) return 1.0;
    if (vd.Is(104, 312)) return myRecalledWithCOM;
    if (vd.Is(104, 306)) return IsChienNull(HeldSet(i)) ? 1.0 : 0.0;
    // Reads 1 when the package was not recalled with a COM setup and the components come from the
    // own databank. A list not yet created counts as the own databank.
    if (vd.Is(104, 307))
        return (myRecalledWithCOM == 0 && (!myAvailCompList || myAvailCompList->GetSource() == 0)) ? 1.0
                                                                                                   : 0.0;
    // A recalled COM setup gives 0 without asking the setup. With no setup at all the answer is 1.
    if (vd.Is(104, 310)) {
        if (myRecalledWithCOM) return 0.0;
        return myCOMSetup ? myCOMSetup->StatusForCompSelection() : 1.0;
    }
    if (vd.Is(104, 311)) {
        const int status = myCOMSetup ? myCOMSetup->StatusForCompSelection() : 0;
        // Passes on each status except 1, which reads as 0, as does a missing setup.
        return status != 1 ? status : 0;
    }
    if (vd.Is(105, 241) || vd.Is(105, 242)) return i;
    return Viewable::Value(vd);
}

// ---- Specify ---------------------------------------------------------------------

void FluidPackage::Specify(const VarDescription& vd, double value) {
    const int type = vd.Type(), number = vd.Number();
    // Each variable checks the number as the host gave it before converting
    // or storing it; a refused one keeps its value.
    using plat::HostRange;
    const auto accept = [&](const HostRange& range) { return plat::AcceptHostValue(*this, vd, value, range); };
    int k = 0;
    const auto acceptInt = [&](const HostRange& range) { return plat::AcceptHostInt(*this, vd, value, range, k); };

    if (vd.VariableIs("LowFraction")) {
        // The empty branch takes a number that accept has refused, so neither message below
        // follows and nothing is stored. The lower fraction may equal the upper one but not exceed
        // it.
        if (!accept(HostRange::Finite())) {
        } else if (value < 1e-16) {
            ErrorMsg("QnValueTooSmall");
        } else if (value > myUpFraction) {
            ErrorMsg("QnIncorrectLowFraction");
        } else {
            myLowFraction = value;
            // Status 1 makes VariableStatus report the entry as specified; it reports not
            // specified for status 2 alone.
            myEstStatus[EstLow] = 1;
        }
        return;
    }
    if (vd.VariableIs("UpFraction")) {
        if (!accept(HostRange::Finite())) {
        } else if (value > std::nextafter(1.0, 0.0)) {
            ErrorMsg("QnValueTooLarge");
        } else if (value < myLowFraction) {
            ErrorMsg("QnIncorrectUpFraction");
        } else {
            myUpFraction = value;
            myEstStatus[EstUp] = 1;
        }
        return;
    }
    if (vd.VariableIs("PointNum")) {
        // Two points or fewer get their own message before the general check. A value that is not
        // a number fails this comparison and is left to that check.
        if (value <= 2.0) {
            ErrorMsg("QnNP2");
        } else if (acceptInt(HostRange::Count(3, kMaxEstimationPoints))) {
            myPointNum = k;
            myEstStatus[EstPoints] = 1;
        }
        return;
    }
    if (vd.Is(1, 350)) {
        // UNIFAC's parameters hold from 0 to 150 C (the ends as the host
        // gives them, whatever the rounding of the conversion to kelvin).
        const double tC = value - kCelsius;
        // Written as the negation of the allowed range, so that a value that is not a number is
        // refused too. The host's 423.15 K is the upper end; a rounding remainder far below 1e-9
        // does not push it out.
        if (!(tC >= -1e-9 && tC <= 150.0 + 1e-9)) {
            ErrorMsg("QnUNIFACTRange");
        } else {
            myEstTemperature = tC;
            myEstStatus[EstT] = 1;
        }
        return;
    }
    if (Named(vd, "EstimationSelect", 230)) {
        // The scope: 0 one pair, 1 the dialogue's pair, 2 every pair; the
        // estimation says what it cannot do.
        if (!acceptInt(HostRange::Whole(0, 2))) return;
        myEstimationSelect = k;
        if (myIPInfo) {
            const int scope = myEstimationSelect == 0 || myEstimationSelect == 1 ? myEstimationSelect : 2;
            const int code = MethodCodeOfItem(scope, myEstMethodIndex[scope]);
            // The flag is 1 for codes 0 to 2, the methods that use the user's number of points. It
            // depends on both the scope and the scope's method, so it is worked out again here and
            // where a method is chosen. Without a shown set it keeps its earlier value.
            myEstEnabled = (code >= 0 && code <= 2) ? 1 : 0;
        }
        return;
    }
    if (type == 105 && number >= 230 && number <= 232) {
        const int scope = number - 230;
        // An item of the scope's list of methods; without a shown set, any
        // position a list of the thirteen methods can have.
        const int items = myIPInfo ? MethodItemCount(myIPInfo, scope) : 13;
        if (items < 1) return plat::RefuseHostValue(*this, vd, value, Text("no method for this scope"));
        // The last valid position is one below the count: a set with the codes 0, 10 and 3 allows
        // 0 to 1 in scope 0 and 0 to 2 in scope 1.
        if (!acceptInt(HostRange::Whole(0, items - 1))) return;
        myEstMethodIndex[scope] = k;
        if (myIPInfo) {
            const int code = MethodCodeOfItem(scope, myEstMethodIndex[scope]);
            myEstEnabled = (code >= 0 && code <= 2) ? 1 : 0;
        }
        return;
    }
    if (vd.VariableIs("MatrixTrack") && (number == 230 || number == 231)) {
        // The position of a component in the matrices; the estimation says
        // when it names none.
        if (acceptInt(HostRange::Whole(-kMaxInt, kMaxInt))) (number == 230 ? myIPSelectedX : myIPSelectedY) = k;
        return;
    }
    if (vd.VariableIs("LowerFraction") || vd.VariableIs("UpperFraction")) {
        if (!accept(HostRange::Finite())) return;
        if (value <= 1e-8)
            ErrorMsg("QnTooSmall8");
        else if (value >= 0.99999999)
            ErrorMsg("QnTooLarge8");
        return;
    }

    const int i = vd.Offset(1), j = vd.Offset(2);
    // A pair of components the package does not have takes nothing.
    if ((vd.Is(100, 300) || vd.Is(100, 290) || vd.Is(105, 330)) && !plat::AcceptHostIndexes(*this, vd)) return;
    if (vd.Is(100, 300) || vd.Is(100, 290)) {
        if (!accept(HostRange::Between(-kMaxParameter, kMaxParameter))) return;
        // Number 290 is the Henry-pair matrix and 300 the parameter matrix; PutParameter decides
        // which pairs each may write.
        PutParameter(i, j, value, number == 290);
        return;
    }
    if (vd.Is(105, 233)) {
        // The pane the matrices show.
        const int panes = myIPInfo ? myIPInfo->GetVectorLength() : 0;
        if (panes < 1) return plat::RefuseHostValue(*this, vd, value, Text("no interaction-parameter set shown"));
        if (acceptInt(HostRange::Whole(0, panes - 1))) myIPPane = k;
        return;
    }
    if (vd.Is(105, 240)) {
        // 0 shows no set, 1 to the count the sets in their order.
        IPInfoList* sets = GetIPInfoList();
        if (!acceptInt(HostRange::Whole(0, sets ? sets->Count() : 0))) return;
        // Moves from the host's numbering to the list's: 1 is the set at position 0, and 0 clears
        // the choice.
        myIPInfo = (sets && k >= 1) ? (*sets)[k - 1] : nullptr;
        // The name is kept beside the pointer and must change with it; it is empty when no set is
        // shown.
        myIPInfoKey = myIPInfo ? myIPInfo->GetName() : Text();
        return;
    }
    if (vd.Is(105, 330)) {
        const int n = mySelectedNames.Count();
        // The types that can be chosen end at 6. Entry 7 of the list is only what the diagonal
        // displays and cannot be written.
        if (!accept(HostRange::Between(0.0, 6.0))) return;
        // The diagonal and pairs with a Henry component keep what they have, without a message.
        if (!myIPInfo || i < 0 || j < 0 || i >= n || j >= n || i == j || HasHenryComponent(i, j)) return;
        // The type is stored as a whole number in the last pane of the set, after the parameters:
        // a value of 4.7 is stored as 4.
        myIPInfo->PutKij(i, j, myIPInfo->GetVectorLength() - 1, std::floor(value), IPMethodUserSpecified);
        return;
    }

    // Returns for a flash setting even if it was refused, so the base class does not get the
    // refused number.
    if (SpecifyFlash(vd, value)) return;

    if (vd.Is(105, 201)) {
        // The own databank or one of the six foreign ones.
        if (!acceptInt(HostRange::Whole(0, 6))) return;
        // Unlike reading the source, writing it creates the list of available components if there
        // is none yet.
        if (!GetAvailCompList()) return;
        SignalBusy(true);
        const int source = k;
        myAvailCompList->SetSource(source);
        if (source == 6) myAvailCompList->SetSource(5);
        SignalBusy(false);
        return;
    }
    if (vd.Is(105, 320)) {
        if (!accept(HostRange::Finite())) return;
        // A positive number brings a message, and the setting is put to 0 whatever finite number
        // was given.
        if (value > 0.0) ErrorMsg("QnSUPLibraries");
        mySupLibraries = 0;
        return;
    }
    if (vd.Is(100, 280)) {
        if (!acceptInt(HostRange::Whole(-kMaxInt, kMaxInt))) return;
        myMatrixCache = k;
        // The base class gets the write as well, after the package has stored its own copy.
        Viewable::Specify(vd, value);
        return;
    }
    if (vd.Is(107, 301)) {
        // None, Minimal, Medium or Extensive.
        if (!acceptInt(HostRange::Whole(0, 3))) return;
        myLevelSetting = k;
        return;
    }
    Viewable::Specify(vd, value);
}

// ---- Status ------------------------------------------------------------------------

void FluidPackage::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    const auto entry = [&](int k) { state = myEstStatus[k] == 2 ? ModifyNotSpecified : ModifySpecified; };
    if (vd.VariableIs("LowFraction")) return entry(EstLow);
    if (vd.VariableIs("UpFraction")) return entry(EstUp);
    if (vd.VariableIs("PointNum")) return entry(EstPoints);
    if (vd.Is(1, 350)) return entry(EstT);
    if (vd.Is(2, 350)) return entry(EstP);
    const int i = vd.Offset(1), j = vd.Offset(2);
    if (vd.Is(100, 300) || vd.Is(100, 290)) {
        // A pair counts as specified when the shown set records its value as the user's. With no
        // set shown it is not specified.
        state = (myIPInfo && myIPInfo->IsUserStatus(i, j)) ? ModifySpecified : ModifyNotSpecified;
        return;
    }
    if (vd.Is(105, 330) && HasHenryComponent(i, j)) {
        state = myIPInfo ? ModifyNotSpecified : ModifySpecified;
        return;
    }
    if (FlashStatus(vd, state)) return;
    Viewable::VariableStatus(vd, state, flag);
}

// ---- Texts -------------------------------------------------------------------------

Text FluidPackage::TextValue(const VarDescription& vd) {
    const int number = vd.Number(), i = vd.Offset(1);
    if (Named(vd, "Description", 200)) return myDescription;
    // The two numbers share one check of the index: 200 gives the component's name and 201 its
    // formula.
    if (vd.VariableIs("Selected") && (number == 200 || number == 201)) {
        if (i < 0 || i >= mySelectedNames.Count() || !mySelectedNames[i]) return Text();
        return number == 200 ? mySelectedNames[i]->GetName() : mySelectedNames[i]->GetFormula();
    }
    if (Named(vd, "Available", 200)) {
        CompNameList* all =
            FluidPackageManager::CompDBMan ? FluidPackageManager::CompDBMan->GetAllComponentNames() : nullptr;
        return (all && i >= 0 && i < all->Count() && (*all)[i]) ? (*all)[i]->GetName() : Text();
    }
    if (Named(vd, "PPOption", 300)) {
        PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
        // The catalogue is loaded at the first request that needs it, so the filter must not be
        // read before this line.
        if (!catalogue.IsLoaded()) catalogue.Load();
        PPOptionInfo* option = catalogue.OptionFilter()[i];
        return option ? option->option : Text();
    }
    if (Named(vd, "PPDescription", 200)) {
        PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
        const TextVector& names = catalogue.SelectedNames();
        // The index refers to the catalogue's present selection, which can be shorter than when
        // the index was set, so it is checked at each read.
        if (myPPIndex < 0 || myPPIndex >= names.Count()) return Text();
        PropertyPackageInfo* info = catalogue.FindPackage(names[myPPIndex]);
        return info ? info->GetDescription() : Text();
    }
    if (Named(vd, "PPDescription", 201)) {
        if (!myCOMSetup || !DoesPropertyPackageExist()) return FindString("PPNone");
        const char* model = GetModelName();
        return model ? Text(model) : Text();
    }
    if (vd.Is(107, 300)) {
        if (!myCOMSetup) return FindString("PPNone");
        const char* model = GetModelName();
        return model ? Text(model) : Text("<none>-<none>");
    }
    if (vd.Is(107, 301)) {
        // The positions are the values of the level setting, which Specify limits to 0 to 3, so
        // the order of the texts must not change.
        static const char* const levels[4] = {"None", "Minimal", "Medium", "Extensive"};
        return (i >= 0 && i < 4) ? Text(levels[i]) : Text();
    }
    if (vd.Is(107, 302)) {
        static const char* const methods[2] = {"Successive Substitution",
                                               "Accelerated Successive Substitution"};
        return (i >= 0 && i < 2) ? Text(methods[i]) : Text();
    }
    if (Named(vd, "Bibliography", 300))
        return (i >= 0 && i < myBibliography.Count()) ? *myBibliography[i] : Text();
    if (Named(vd, "Bibliography", 330)) {
        // The first index picks one of two lists and the second an entry in it. The lists are
        // renewed in Dimensions and not here, so the host must ask for the dimensions first to see
        // present entries.
        const int k = vd.Offset(2);
        if (i != 0 && i != 1) return Text();
        return (k >= 0 && k < mySpecBibliography[i].Count()) ? *mySpecBibliography[i][k] : Text();
    }
    if (Named(vd, "ForeignComps", 200)) {
        const int kind = ForeignDatabankKind();
        ComponentIndex* bank =
            kind > 0 ? ComponentDBManager::GetForeignIndex(static_cast<ForeignDBTypes>(kind)) : nullptr;
        const ComponentIndexItem* item = bank ? bank->Item(i) : nullptr;
        return item ? item->key : Text();
    }
    return Viewable::TextValue(vd);
}

void FluidPackage::SpecifyText(const VarDescription& vd, const Text& text) {
    if (Named(vd, "Description", 200)) {
        myDescription = text;
        return;
    }
    if (vd.VariableIs("Name")) {
        // Streams are moved onto a package by its name: a name is taken only
        // when it is not empty, of a bounded length and no other package of
        // the manager carries it. A refused name leaves the old one.
        if (FluidPackageManager::RefusesName(*this, text)) return;
        // The manager is sought first as the package's owner and then through the document that
        // owns it. If neither gives one, no other package can be found, and the name goes on to
        // SetName.
        auto* manager = dynamic_cast<FluidPackageManager*>(OwnerViewable());
        if (!manager) manager = dynamic_cast<FluidPackageManager*>(CaseFluidPackageManager(OwnerDocument()));
        FluidPackage* other = manager ? manager->GetFluidPackage(text) : nullptr;
        // The name already belongs to this package, so nothing is set. This must come before the
        // next test, which would report the package as a clash with itself.
        if (other == this) return;
        if (other) {
            ErrorMsg("QnSameFPName", text, GetName());
            return;
        }
        SetName(text);
        return;
    }
    Viewable::SpecifyText(vd, text);
}

// ---- Dimensions --------------------------------------------------------------------

void FluidPackage::Dimensions(const VarDescription& vd, DimInfo& dims) {
    // Adds one count for each index the variable takes, in the order in which Value and TextValue
    // read the offsets. The counts are the bounds those methods check, so a change to an index
    // must be made in both places.
    const int number = vd.Number();
    const int n = mySelectedNames.Count();
    if (Named(vd, "ForeignComps", 200)) {
        const int kind = ForeignDatabankKind();
        ComponentIndex* bank =
            kind > 0 ? ComponentDBManager::GetForeignIndex(static_cast<ForeignDBTypes>(kind)) : nullptr;
        dims.AddDim(bank ? bank->Count() : 0);
        return;
    }
    if (Named(vd, "Available", 200)) {
        CompNameList* all =
            FluidPackageManager::CompDBMan ? FluidPackageManager::CompDBMan->GetAllComponentNames() : nullptr;
        dims.AddDim(all ? all->Count() : 0);
        return;
    }
    if ((vd.VariableIs("Selected") && (number == 200 || number == 201)) || vd.Is(105, 331)) {
        dims.AddDim(n);
        return;
    }
    if (Named(vd, "Bibliography", 300)) {
        dims.AddDim(myBibliography.Count());
        return;
    }
    if (Named(vd, "Bibliography", 330)) {
        const int k = vd.Offset(1);
        // Renewed before it is counted, so that the count and the entries TextValue then gives
        // belong together.
        RenewSpecBibliography(k);
        dims.AddDim((k == 0 || k == 1) ? mySpecBibliography[k].Count() : 0);
        return;
    }
    if (Named(vd, "Comp", 200)) {
        dims.AddDim(NumberofComponents());
        return;
    }
    if (vd.Is(100, 350) || vd.Is(105, 332)) {
        // Set k of the package's, then the pair.
        IPInfoList* sets = GetIPInfoList();
        dims.AddDim(sets ? sets->Count() : 0);
        dims.AddDim(n);
        dims.AddDim(n);
        return;
    }
    if (vd.Is(100, 290) || vd.Is(100, 300) || vd.Is(105, 330)) {
        dims.AddDim(n);
        dims.AddDim(n);
        return;
    }
    if (vd.Is(104, 360) || vd.Is(104, 361) || Named(vd, "PPOption", 300)) {
        PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
        // Loaded before the count is taken, as the options of a catalogue not yet loaded cannot be
        // counted.
        if (!catalogue.IsLoaded()) catalogue.Load();
        dims.AddDim(catalogue.OptionFilter().Count());
        return;
    }
    Viewable::Dimensions(vd, dims);
}

// ---- Choice lists ------------------------------------------------------------------

VarEnumInfo* FluidPackage::GetEnumInfo(VariableNameInfo& info) {
    // The maximum number of equilibrium phases of the package's flashes:
    // the flash engine splits off at most a vapour and two liquids.
    if (info.Is(100, 301)) {
        // One list shared by all packages, built at the first call and kept from then on; it is
        // not among the lists ReleaseHostFace lets go. The entry numbers are the phase counts
        // themselves and match the range of 1 to 3 that SpecifyFlash accepts.
        static VarEnumInfo* const phases = [] {
            auto* list = new VarEnumInfo();
            list->AddEntry(1, "OnePhase");
            list->AddEntry(2, "VapourAndLiquid");
            list->AddEntry(3, "VapourAndTwoLiquids");
            return list;
        }();
        return phases;
    }
    // The other choice variables handled here are all of type 105; the rest go to the base class.
    if (info.Type() != 105) return Viewable::GetEnumInfo(info);
    const int number = info.Number();
    switch (number) {
        case 201:
            // Built once and kept. The positions are the source numbers 0 to 6 that Specify hands
            // to the list of available components, so the names must stay in this order.
            if (!myDatabankEnum) {
                myDatabankEnum = new VarEnumInfo();
                int k = 0;
                for (const char* name :
                     {"Merovance", "API", "DIPPR", "PPDS", "DDB", "DROMI User", "PPDS DROMI"})
                    myDatabankEnum->AddEntry(k++, name);
            }
            return myDatabankEnum;
        case 230:
        case 231:
        case 232:
            // The methods belong to the shown set; without one the base class answers.
            if (!myIPInfo) break;
            return BuildMethodEnum(number - 230);
        case 233: {
            if (!myIPInfo) break;
            VarEnumInfo* list = Renew(myPaneEnum);
            // The fourth pane of a Chien-Null set is named "option" instead of "dij"; it is the
            // pane for which ChienMatrixType reads 2.
            if (IsChienNull(myIPInfo)) {
                int k = 0;
                for (const char* name : {"aij", "bij", "cij", "option"}) list->AddEntry(k++, name);
            } else {
                static const char* const panes[8] = {"aij", "bij", "cij", "dij", "eij", "fij", "gij", "hij"};
                // Stops at the eight names there are, even for a longer set.
                for (int k = 0; k < myIPInfo->GetVectorLength() && k < 8; ++k) list->AddEntry(k, panes[k]);
            }
            return list;
        }
        case 240:
            // Unlike the pane and method lists, this one is built only while the member is null,
            // so it must be let go elsewhere before a changed collection of sets can show.
            if (!myIPSetEnum) {
                myIPSetEnum = new VarEnumInfo();
                myIPSetEnum->AddEntry(0, "<none selected>");
                IPInfoList* sets = GetIPInfoList();
                // A missing set leaves a gap and does not shift the others: if the second of three
                // is null, the entries are 1 and 3, which still match the positions Specify reads.
                for (int k = 0; sets && k < sets->Count(); ++k)
                    if ((*sets)[k]) myIPSetEnum->AddEntry(k + 1, (*sets)[k]->GetName());
                // Building the list also chooses the first set when none is shown, so asking for
                // the choices can change what the matrices display. An existing choice is left
                // alone.
                if (!myIPInfo && sets && sets->Count() > 0) {
                    myIPInfo = (*sets)[0];
                    myIPInfoKey = myIPInfo ? myIPInfo->GetName() : Text();
                }
            }
            return myIPSetEnum;
        case 300:
            if (myPPEnum) return myPPEnum;
            break;
        case 330:
        case 332: {
            // The entries run from 0 to 7. Specify accepts 0 to 6, and the last is what Value
            // gives for the diagonal.
            VarEnumInfo* list = Renew(myChienTypeEnum);
            int k = 0;
            for (const char* name : {"HenryLaw", "VanLaar", "Margules", "Scatchard", "NRTL",
                                     "RegularSolution", "General", " * * * * "})
                list->AddEntry(k++, name);
            return list;
        }
        case 360:
        case 361: {
            // A reference to the member, so that the list built below is stored in the package and
            // returned again at the next request.
            VarEnumInfo*& list = number == 360 ? myVapourClassEnum : myLiquidClassEnum;
            if (!list) {
                PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
                if (!catalogue.IsLoaded()) catalogue.Load();
                const TextVector& classes =
                    number == 360 ? catalogue.VapourClasses() : catalogue.LiquidClasses();
                list = new VarEnumInfo();
                for (int k = 0; k < classes.Count(); ++k) list->AddEntry(k, classes[k]);
            }
            return list;
        }
        default:
            break;
    }
    return Viewable::GetEnumInfo(info);
}
