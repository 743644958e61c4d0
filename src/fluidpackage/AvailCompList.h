// AvailCompList: the components a user can pick from while building a fluid
// package. It shows the names that the component search index (GenIndex)
// finds over the library's own component names or over a foreign databank,
// filtered by chemical family and by the abbreviation the user types.
//
//   [type 104] 100.k   bit k of the family mask; a write toggles it, and a
//                      bit switched on turns the family filter on
//   [type 104] 101     formula flag: search the formula, not the name
//   [type 104] 102     family-filter flag
//   [type 104] 103     all-names flag: synonyms take part
//   "Abbrev" 100       (text) the search pattern
//   [type 105] 100     (choice list) entry 0 "No Match", then one entry per
//                      match: name, tab, formula
//   "FilterAll"        command: every family of the lower sixteen bits
//   "FilterInvert"     command: inverts all 32 bits of the mask
//
// FPDialogue: the dialogue in which the user gives the data of a one-pair
// estimation of binary activity-model coefficients (infinite dilution,
// infinite dilution with UNIFAC, azeotrope) before the fluid package fits
// them. It writes into the package's estimation table. Temperatures are
// kelvin (the host shows them in degrees Celsius); pressures are kPa.
#pragma once
#include <cstdint>

#include "components/CompNameList.h"
#include "databases/ComponentIndex.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"

class FluidPackage;
class GenIndex;
class AijEstimationData;
struct GenIndexItem;

class AvailCompList : public Viewable {
public:
    // Variable type codes of the host framework.
    static constexpr int kFlagType = 104;
    static constexpr int kEnumType = 105;

    // A new list of the own component names under owner (its package).
    explicit AvailCompList(FluidPackage* owner);
    ~AvailCompList() override;
    AvailCompList(const AvailCompList&) = delete;
    AvailCompList& operator=(const AvailCompList&) = delete;

    // 0 shows the own component names, 1 to 6 a foreign databank. Nothing
    // happens when the source is unchanged.
    void SetSource(int source);
    int GetSource() const { return mySource; }
    // Refills the index from the own component names (source 0 only) and
    // rebuilds the view: the names of the component databases changed.
    void ReloadNames();
    // Rebuilds the display list from the pattern and the filters.
    void Refresh();

    const Text& GetAbbrev() const { return myAbbrev; }
    // Empties the pattern (when it is not empty), rebuilds the view and
    // moves the position to 0.
    void ClearAbbrev();
    uint32_t GetFamilyMask() const { return myFamilyMask; }
    unsigned char GetFamilyFilter() const { return myFamilyFilter; }
    unsigned char GetAllNames() const { return myAllNames; }
    unsigned char GetFormulaFlag() const { return myFormulaFlag; }
    int GetPosition() const { return myPosition; }
    void SetPosition(int position) { myPosition = position; }
    // The search settings as a case stored them: databank source, family
    // mask and filter, synonyms, search text; the list is rebuilt once.
    void TakeSettings(int source, uint32_t familyMask, unsigned char familyFilter, unsigned char allNames,
                      const Text& abbrev);
    GenIndex* GetIndex() const { return myIndex; }
    // How many times the display list was rebuilt.
    int RefreshCount() const { return myRefreshCount; }

    // Entry n (counted from 1) of the current view: the n-th match; without
    // a search text the n-th entry of the full list past the matches; null
    // when there is none.
    const GenIndexItem* ViewEntry(int n) const;
    // True while a search text is typed.
    bool Searching() const;
    // True while the entries are component-name records (else foreign
    // databank entries).
    bool HoldsNames() const;

    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    bool Message(const Text& text) override;

private:
    // Fills the index from the own component names of the shared component
    // database manager.
    void FillOwnNames();

    FluidPackage* myOwner = nullptr;
    VarEnumInfo* myList = nullptr;
    VarEnumInfo* mySecondList = nullptr;
    int myPosition = 0;
    Text myAbbrev;
    Text myNoMatch{"No Match"};
    uint32_t myFamilyMask = 0;
    unsigned char myFamilyFilter = 0;
    unsigned char myAllNames = 1;
    unsigned char myFormulaFlag = 0;
    GenIndex* myIndex = nullptr;
    int mySource = 0;
    int myRefreshCount = 0;
    // The index points to its entries, and the component database manager
    // replaces its name records whenever its databases change: the list
    // indexes copies of its own, which live as long as it does.
    CompNameList myOwnNames{true};
    ComponentIndexItemList myOwnItems{true};
};

class FPDialogue : public Viewable {
public:
    enum Kind : int { InfiniteDilution = 1, InfiniteDilutionUNIFAC = 2, Azeotrope = 3 };

    // A dialogue of kind (1 to 3) for the pair (i, j) of the package's
    // selected components. It builds a new estimation table, which replaces
    // (and deletes) the package's former one, and writes the kind's
    // starting points into it.
    FPDialogue(FluidPackage* owner, int kind, int i, int j);
    ~FPDialogue() override = default;
    FPDialogue(const FPDialogue&) = delete;
    FPDialogue& operator=(const FPDialogue&) = delete;

    Text GetName() const override { return myName; }
    int GetKind() const { return myKind; }
    int GetPageFlag() const { return myPageFlag; }

    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    bool Message(const Text& text) override;

private:
    AijEstimationData* Table() const;
    // True when the table has point p.
    bool HasPoint(int p) const;
    // The table point a temperature or pressure variable of number id reads
    // (and writes, unless writable is false); -1 for another number.
    int PointOf(int id, bool& writable) const;

    FluidPackage* myOwner = nullptr;
    int myPageFlag = 0;
    int myCompositionBasis = 0;
    int myKind = 0;
    Text myName;
};

// The host types "AvailCompListObject" and "FPDialogueObject" are registered
// with the module's other host types (host/Module.h).
