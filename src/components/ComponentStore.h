// Binary records of a component.
//
// Case record (Tagged case file, one chunk of the component's type level,
// version 6): names, id, the 59 constants with their statuses, the 33
// equations with theirs, formula, CAS number, the four databank numbers, the
// modified bits, sub-components, family, database name, UNIFAC groups,
// Henry flag, availability, menu position, notes, finished flag, the data
// table, the three settings, the nine fixed-coefficient flags and the five
// plots with their settings. Recall reads every older version as it was
// written (1 to 5) and the current one exactly as Store writes it; a newer
// version is skipped.
//
// Databank record (Raw, the library's binary component databank):
//   short  number of names; per name: int32 length and the characters
//   int32 length and the CAS number; int32 length and the formula
//   int32  id, tag number, DIPPR, DDB and PPDS numbers
//   short  family, sub-family; int32 availability; short menu position
//   short  Henry flag
//   short  number of sub-components; per sub-component int32 id, double fraction
//   per constant: double value (the Wilson volume in the bank's unit, 1000
//          times the library's), u8 status
//   short  number of UNIFAC groups; per group short NumberGroup, short AtomicGroup
//   per equation: its databank record, u8 status
// Store writes this whole record and Recall reads it, so that the one layout
// serves both; the name index reads its head.
//
// The older simulator's fixed record (DromiComponentInfo, 242 bytes) is made
// from a component for the converter of that simulator's user bank.
//
// The codecs work on ComponentRecord, every item of a component as plain
// values, so that a damaged record is found before anything of the component
// changes: a failed read reports "CompIntErr" (code 0) and leaves the
// component as it was. ComponentInfo's members StoreClassData,
// RecallClassData, Store, Recall, RecallNames and the older simulator's
// record are built on them (ComponentStore.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bramcore/QuarnSimpleTable.h"
#include "components/ComponentEnums.h"
#include "nexum/Text.h"

class BinaryFile;
class CompNameList;
class ComponentInfo;
class Dim2GraphControl;
class EquationProperty;
class Viewable;

namespace plat {

class ComponentNameRegistry;
class EquationOwner;

struct ComponentRecord {
    static constexpr int kModifiedBytes = 13;
    static constexpr int kPlots = 5;
    static constexpr int kFixCoeff = 9;

    ComponentRecord();
    // Deletes the equations, plots and plot settings a reader made and did
    // not hand over.
    ~ComponentRecord();
    ComponentRecord(const ComponentRecord&) = delete;
    ComponentRecord& operator=(const ComponentRecord&) = delete;

    std::vector<Text> names;
    int32_t id = 0;
    std::array<double, FenwixEnums::TIndCount> constants;
    std::array<uint8_t, FenwixEnums::PropertyIdCount> status;
    // The equation of each kind: borrowed from a component when writing,
    // owned (ownedEquations) when read.
    std::array<EquationProperty*, FenwixEnums::TDepCount> equations{};
    std::array<std::unique_ptr<EquationProperty>, FenwixEnums::TDepCount> ownedEquations;
    Text formula;
    Text casn;
    int32_t dippr = -32767, ddb = -32767, ppds = -32767, tag = -32767;
    std::array<uint8_t, kModifiedBytes> modified{};
    uint8_t globalModified = 0;
    uint8_t tmpModified = 0;
    std::vector<int32_t> subIds;
    std::vector<double> subFractions;
    int32_t family = 0;
    int32_t subFamily = 0;
    Text databaseName;
    // Per group: NumberGroup, AtomicGroup.
    std::vector<std::array<int32_t, 2>> groups;
    int32_t henry = 0;
    // A databank Henry flag other than 0, 1 or 2 leaves the component's own.
    bool keepHenry = false;
    int32_t availability = 0;
    int32_t menuPosition = 0;
    Text notes;
    uint8_t finished = 0;
    QuarnSimpleTable dataTable;
    // The equation kind shown (default VapourPressure) and two settings more.
    std::array<int32_t, 3> settings{{2, 1, 0}};
    std::array<uint8_t, kFixCoeff> fixCoeff{};
    std::array<Viewable*, kPlots> plots{};
    std::array<Dim2GraphControl*, kPlots> plotSettings{};
    uint8_t myPPExt = 0;
    bool hasMyPPExt = false;
    // True when the plots and their settings were read and belong to this
    // record until they are handed over.
    bool ownsPlots = false;

    bool GetModified(int id) const { return (modified[static_cast<size_t>(id / 8)] >> (id % 8)) & 1u; }
};

// The version of the case record written now.
constexpr int kComponentCaseVersion = 6;

// Case record (see above). The reader makes the equations for owner.
bool WriteComponentCaseRecord(const ComponentRecord& r, BinaryFile& file);
bool ReadComponentCaseRecord(BinaryFile& file, int version, EquationOwner* owner, ComponentRecord& r);

// Databank record. The writer fails on a value its width cannot hold.
bool WriteComponentBankRecord(const ComponentRecord& r, BinaryFile& file);
bool ReadComponentBankRecord(BinaryFile& file, EquationOwner* owner, ComponentRecord& r);

// While it lives, items put into the component through its accessors send
// no change message and are not checked against the component database
// manager's names (they come from a record, not from the user); the identity
// statuses that the puts set can be put back as they were. The hold flag the
// component had is restored at the end.
class QuietApply {
public:
    explicit QuietApply(ComponentInfo& c);
    ~QuietApply();
    QuietApply(const QuietApply&) = delete;
    QuietApply& operator=(const QuietApply&) = delete;
    void RestoreIdentityStatuses();

private:
    ComponentInfo& m_c;
    ComponentNameRegistry* m_registry = nullptr;
    unsigned char m_hold = 0;
    std::array<FenwixEnums::PropertyStatus, FenwixEnums::PropertyIdCount - FenwixEnums::NameItem>
        m_identity{};
};
// Puts names as names first, first + 1, ... of the component.
void PutComponentNames(ComponentInfo& c, const std::vector<Text>& names, int first);

// The component's member operations under the names the database code and
// the converter tools call them by.
bool StoreComponentClassData(ComponentInfo& component, BinaryFile& file);
// The version of the record being recalled from the host (the current one
// outside a recall), or the version given.
bool RecallComponentClassData(ComponentInfo& component, BinaryFile& file);
bool RecallComponentClassData(ComponentInfo& component, BinaryFile& file, int version);
// ComponentInfo::Store and ComponentInfo::Recall.
bool StoreComponentRecord(ComponentInfo& component, BinaryFile& file);
bool RecallComponentRecord(ComponentInfo& component, BinaryFile& file);
// Appends name entries of the component with that id for the names of a
// databank record (trailing blanks removed, repeated names once; the first
// carries the main-name flag), each with the record's formula and family.
// A damaged record adds nothing and reports "CompIntErr" (code 0). After
// every 16th entry of the list the status line shows "ReadCompIdx".
// With recordId, the record's own id is handed back, and a record whose id
// is not id adds nothing (the caller reports the damaged index).
bool RecallComponentNames(BinaryFile& file, long id, CompNameList& list, int32_t* recordId = nullptr);

}  // namespace plat

// The older simulator's component record: 242 bytes, little-endian, singles
// and doubles in IEEE form.
struct DromiComponentInfo {
    static constexpr int kSize = 242;
    unsigned char bytes[kSize];
};

// The older simulator's pure-component record: the name (20 characters), ';',
// the availability word at byte 24 and the component record from byte 32.
// Bytes 46 and 47 hold the component number, which the caller sets.
struct DromiPureComponent {
    static constexpr int kSize = 32 + DromiComponentInfo::kSize;
    unsigned char bytes[kSize];
};
