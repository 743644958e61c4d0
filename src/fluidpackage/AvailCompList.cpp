#include "fluidpackage/AvailCompList.h"

#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "models/liquid/AijEstimation.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

// ---- AvailCompList -----------------------------------------------------------

AvailCompList::AvailCompList(FluidPackage* owner) : Viewable(owner, AvailCompListObject), myOwner(owner) {
    SetShouldStore(false);
    myIndex = new GenIndex();
    mySource = 0;
    FillOwnNames();
    Refresh();
}

AvailCompList::~AvailCompList() {
    if (myList) myList->Release();
    myList = nullptr;
    if (mySecondList) mySecondList->Release();
    mySecondList = nullptr;
    delete myIndex;
    myIndex = nullptr;
    myOwnNames.DeleteAll();
    myOwnItems.DeleteAll();
}

void AvailCompList::FillOwnNames() {
    // The index lets go of the old copies before they go.
    myIndex->SetNames(nullptr);
    myOwnItems.DeleteAll();
    myOwnNames.DeleteAll();
    ComponentDBManager* manager = FluidPackageManager::CompDBMan;
    CompNameList* all = manager ? manager->GetAllComponentNames() : nullptr;
    for (int k = 0; all && k < all->Count(); ++k)
        if ((*all)[k]) myOwnNames += new CompName(*(*all)[k]);
    myIndex->SetNames(&myOwnNames);
}

void AvailCompList::SetSource(int source) {
    if (source == mySource) return;
    mySource = source;
    if (source == 0) {
        FillOwnNames();
        Refresh();
        return;
    }
    myIndex->SetIndexItems(nullptr);
    myOwnNames.DeleteAll();
    myOwnItems.DeleteAll();
    if (ComponentIndex* bank = ComponentDBManager::GetForeignIndex(static_cast<ForeignDBTypes>(source)))
        for (int k = 0; k < bank->Count(); ++k)
            if (const ComponentIndexItem* item = bank->Item(k)) myOwnItems += new ComponentIndexItem(*item);
    myIndex->SetIndexItems(&myOwnItems);
    Refresh();
}

void AvailCompList::TakeSettings(int source, uint32_t familyMask, unsigned char familyFilter,
                                 unsigned char allNames, const Text& abbrev) {
    myFamilyMask = familyMask;
    myFamilyFilter = familyFilter;
    myAllNames = allNames;
    myAbbrev = abbrev;
    myPosition = 0;
    if (source != mySource)
        SetSource(source);  // refills the entries and rebuilds the list
    else
        Refresh();
}

void AvailCompList::ReloadNames() {
    if (mySource != 0) return;
    FillOwnNames();
    Refresh();
}

void AvailCompList::Refresh() {
    ++myRefreshCount;
    if (myList) myList->Release();
    myList = new VarEnumInfo();
    myList->AddEntry(0, myNoMatch);

    GenIndexSettings& settings = GenIndex::Settings();
    settings.familyMask = myFamilyFilter ? myFamilyMask : 0xFFFFFFFFu;
    settings.synonyms = myAllNames != 0;
    settings.matchFormula = myFormulaFlag != 0;

    myIndex->SetPattern(myAbbrev);
    myIndex->Rebuild();
    const bool names = myIndex->HoldsNames();
    for (int m = 0; m < myIndex->MatchCount(); ++m) {
        const GenIndexItem* item = myIndex->Match(m);
        if (!item || !item->entry) continue;
        const Text second = names ? static_cast<const CompName*>(item->entry)->GetFormula()
                                  : static_cast<const ComponentIndexItem*>(item->entry)->secondKey;
        myList->AddEntry(m + 1, myIndex->NameOf(*item) + "\t" + second);
    }
    if (myList->Length() > 1) myList->SetHidden(0);
}

void AvailCompList::ClearAbbrev() {
    if (myAbbrev.IsEmpty()) return;
    myAbbrev = Text();
    Refresh();
    myPosition = 0;
}

bool AvailCompList::HoldsNames() const {
    return myIndex && myIndex->HoldsNames();
}

const GenIndexItem* AvailCompList::ViewEntry(int n) const {
    if (!myIndex || n < 1) return nullptr;
    if (myIndex->MatchCount() > 0 && n <= myIndex->MatchCount()) return myIndex->Match(n - 1);
    // While a search is typed only its matches are entries: a search that
    // matches nothing offers no component.
    if (Searching()) return nullptr;
    if (n <= myIndex->Count()) return myIndex->Item(n - 1);
    return nullptr;
}

bool AvailCompList::Searching() const {
    return !myAbbrev.IsEmpty() && myAbbrev != " ";
}

double AvailCompList::Value(const VarDescription& vd) {
    if (vd.Type() == kFlagType) {
        switch (vd.Number()) {
            case 100: {
                const int k = vd.Offset(1);
                if (k < 0 || k > 31) return plat::kEmptyValue;
                return (myFamilyMask >> k) & 1u ? 1.0 : 0.0;
            }
            case 101:
                return myFormulaFlag;
            case 102:
                return myFamilyFilter;
            case 103:
                return myAllNames;
            default:
                break;
        }
    }
    return Viewable::Value(vd);
}

void AvailCompList::Specify(const VarDescription& vd, double value) {
    if (vd.Type() == kFlagType && vd.Number() >= 100 && vd.Number() <= 103) {
        // Every switch of the search takes 0 or 1, checked before anything changes.
        int on = 0;
        if (!plat::AcceptHostInt(*this, vd, value, plat::HostRange::Flag(), on)) return;
        switch (vd.Number()) {
            case 100: {
                const int k = vd.Offset(1);
                if (k < 0 || k > 31)
                    return plat::RefuseHostValue(*this, vd, value, Text("a family number from 0 to 31"));
                const uint32_t bit = 1u << k;
                myFamilyMask ^= bit;
                // Choosing a family means filtering by family; dropping one
                // leaves the filter as the user set it.
                if (myFamilyMask & bit) myFamilyFilter = 1;
                break;
            }
            case 101: myFormulaFlag = static_cast<unsigned char>(on); break;
            case 102: myFamilyFilter = static_cast<unsigned char>(on); break;
            default: myAllNames = static_cast<unsigned char>(on); break;
        }
        Refresh();
        return;
    }
    Viewable::Specify(vd, value);
}

Text AvailCompList::TextValue(const VarDescription& vd) {
    if (vd.VariableIs("Abbrev") && vd.Number() == 100) return myAbbrev;
    return Viewable::TextValue(vd);
}

void AvailCompList::SpecifyText(const VarDescription& vd, const Text& text) {
    if (vd.VariableIs("Abbrev") && vd.Number() == 100) {
        if (text == myAbbrev) return;
        myAbbrev = text;
        Refresh();
        myPosition = 0;
        return;
    }
    Viewable::SpecifyText(vd, text);
}

VarEnumInfo* AvailCompList::GetEnumInfo(VariableNameInfo& info) {
    if (info.Is(kEnumType, 100)) {
        if (!myList) Refresh();
        return myList;
    }
    return Viewable::GetEnumInfo(info);
}

bool AvailCompList::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    if (command == "FilterAll" || command == "FilterInvert") {
        myFamilyMask = command == "FilterAll" ? 0xFFFFu : ~myFamilyMask;
        Refresh();
        return true;
    }
    if (myOwner) return myOwner->Message(text);
    return Viewable::Message(text);
}

// ---- FPDialogue --------------------------------------------------------------

namespace {

constexpr double kStartT = 298.15;   // K
// The most a point of the dialogue takes: far beyond any estimation, small
// enough that no arithmetic on them overflows.
using plat::kMaxPressureKPa;
using plat::kMaxTemperatureK;
constexpr double kMaxGamma = 1.0e12;
constexpr double kStartP = 101.325;  // kPa
constexpr double kDilute = 1e-7;

const char* KindName(int kind) {
    switch (kind) {
        case FPDialogue::InfiniteDilution:
            return "Infinite Dilution";
        case FPDialogue::InfiniteDilutionUNIFAC:
            return "Infinite Dilution + UNIFAC";
        case FPDialogue::Azeotrope:
            return "Azeotrope";
        default:
            return "";
    }
}

}  // namespace

FPDialogue::FPDialogue(FluidPackage* owner, int kind, int i, int j)
    : Viewable(owner, FPDialogueObject), myOwner(owner), myKind(kind), myName(KindName(kind)) {
    SetShouldStore(false);
    myPageFlag = 0;
    // The block of each kind: point count and the three settings (unused,
    // method, path mode). The UNIFAC variant also fixes its composition
    // range, pressure (kPa) and temperature (K) for the UNIFAC points.
    AijEstimationBlock block;
    block.nComponents = 2;
    block.i = i;
    block.j = j;
    block.unused = 0;
    int first = 0;  // the first of the user's points
    switch (kind) {
        case InfiniteDilution:
            block.nPoints = 2;
            block.method = 10;
            block.mode = 2;
            break;
        case InfiniteDilutionUNIFAC:
            block.nPoints = 12;
            block.x1Start = 0.2;
            block.x1End = 0.8;
            block.P = 100.2;
            block.T = 294.4;
            block.method = 11;
            block.mode = 2;
            first = 10;
            break;
        case Azeotrope:
            block.nPoints = 1;
            block.method = 12;
            block.mode = 0;
            break;
        default:
            block.nPoints = 0;
            break;
    }
    if (!owner) return;
    ComponentManager* cm = owner->GetComponentManager();
    PropertyPackage* pp = owner->GetPropertyPackage();
    // Without a property package the table allocates no points.
    auto* table = new AijEstimationData(&block, cm, pp);
    if (owner->myAijEstimation != table) delete owner->myAijEstimation;
    owner->myAijEstimation = table;
    if (table->NPoints() <= first) return;

    if (kind == Azeotrope) {
        table->Weight(0) = 1.0;
        table->X(0)[0] = table->Y(0)[0] = 0.5;
        table->X(0)[1] = table->Y(0)[1] = 0.5;
        table->T(0) = kStartT;
        table->P(0) = kStartP;
        return;
    }
    for (int p = first; p < first + 2 && p < table->NPoints(); ++p) {
        const bool iDilute = p == first;
        table->X(p)[0] = iDilute ? kDilute : 1.0 - kDilute;
        table->X(p)[1] = iDilute ? 1.0 - kDilute : kDilute;
        table->Weight(p) = 1.0;
        table->T(p) = kStartT;
        table->P(p) = kStartP;
        table->Gamma(p)[0] = table->Gamma(p)[1] = 1.0;
    }
}

AijEstimationData* FPDialogue::Table() const {
    return myOwner ? myOwner->myAijEstimation : nullptr;
}

bool FPDialogue::HasPoint(int p) const {
    AijEstimationData* t = Table();
    return t && p >= 0 && p < t->NPoints();
}

int FPDialogue::PointOf(int id, bool& writable) const {
    writable = true;
    if (id == 202) return 0;
    if (id != 200 && id != 201) return -1;
    switch (myKind) {
        case InfiniteDilution:
            return id - 200;
        case InfiniteDilutionUNIFAC:
            return id - 190;
        case Azeotrope:
            // One point only: both numbers show it, neither writes it.
            writable = false;
            return 0;
        default:
            return -1;
    }
}

double FPDialogue::Value(const VarDescription& vd) {
    if (vd.VariableIs("DialoguePageNum")) return myPageFlag;
    AijEstimationData* t = Table();
    bool writable = true;
    if (vd.Type() == 1 || vd.Type() == 2) {
        const int p = PointOf(vd.Number(), writable);
        if (p >= 0) {
            if (!HasPoint(p)) return plat::kEmptyValue;
            return vd.Type() == 2 ? t->P(p) : t->T(p);
        }
    }
    const bool ij = vd.VariableIs("CoefficientIJ"), ji = vd.VariableIs("CoefficientJI");
    if ((ij || ji) && myKind != Azeotrope) {
        const int base = myKind == InfiniteDilutionUNIFAC ? 10 : 0;
        const int p = base + (ij ? 0 : 1);
        if (!HasPoint(p)) return plat::kEmptyValue;
        return t->Gamma(p)[ij ? 0 : 1];
    }
    if (vd.VariableIs("CompositionI")) return HasPoint(0) ? t->X(0)[0] : plat::kEmptyValue;
    if (vd.VariableIs("CompositionBasis")) return myCompositionBasis;
    return Viewable::Value(vd);
}

void FPDialogue::Specify(const VarDescription& vd, double value) {
    using plat::HostRange;
    AijEstimationData* t = Table();
    bool writable = true;
    if (vd.Type() == 1 || vd.Type() == 2) {
        const int p = PointOf(vd.Number(), writable);
        if (p >= 0) {
            if (!writable || !HasPoint(p)) return;
            const HostRange range = vd.Type() == 2 ? HostRange::Above(0.0, kMaxPressureKPa)
                                                   : HostRange::Above(0.0, kMaxTemperatureK).InCelsius();
            if (!plat::AcceptHostValue(*this, vd, value, range)) return;
            (vd.Type() == 2 ? t->P(p) : t->T(p)) = value;
            return;
        }
    }
    const bool ij = vd.VariableIs("CoefficientIJ"), ji = vd.VariableIs("CoefficientJI");
    if (ij || ji) {
        // An activity coefficient at infinite dilution is positive.
        if (value <= 0.0) {
            ErrorMsg("QnGammaGT1");
            return;
        }
        if (!plat::AcceptHostValue(*this, vd, value, HostRange::Above(0.0, kMaxGamma))) return;
        if (myKind == Azeotrope) return;
        const int p = (myKind == InfiniteDilutionUNIFAC ? 10 : 0) + (ij ? 0 : 1);
        if (!HasPoint(p)) return;
        t->Gamma(p)[0] = ij ? value : 1.0;
        t->Gamma(p)[1] = ij ? 1.0 : value;
        return;
    }
    if (vd.VariableIs("CompositionI")) {
        if (!plat::AcceptHostValue(*this, vd, value, HostRange::Between(0.0, 1.0))) return;
        if (!HasPoint(0)) return;
        t->X(0)[0] = t->Y(0)[0] = value;
        t->X(0)[1] = t->Y(0)[1] = 1.0 - value;
        return;
    }
    if (vd.VariableIs("CompositionBasis")) {
        // Mole, mass or liquid-volume fractions.
        int basis = 0;
        if (plat::AcceptHostInt(*this, vd, value, HostRange::Whole(0, 2), basis)) myCompositionBasis = basis;
        return;
    }
    Viewable::Specify(vd, value);
}

Text FPDialogue::TextValue(const VarDescription& vd) {
    if (vd.VariableIs("Name") && (vd.Number() == 350 || vd.Number() == 351) && myOwner) {
        const int at = vd.Number() == 350 ? myOwner->GetIPSelectedX() : myOwner->GetIPSelectedY();
        CompNameList* names = myOwner->CompNames();
        if (at < 0 || at >= names->Count() || !(*names)[at]) return Text();
        return (*names)[at]->GetName();
    }
    return Text();
}

bool FPDialogue::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    if (command == "PageNum") {
        myPageFlag = rest.Token() == "1" ? 1 : 0;
        return true;
    }
    if (command == "OK") {
        (void)Viewable::Message("CloseView");
        if (myOwner) (void)myOwner->Message("Calculate");
        return true;
    }
    return Viewable::Message(text);
}
