// The experimental fluid-phase data bases of the outside data provider (RUZ):
// three pairs of raw binary files in the host's "Executable" directory, an
// index and a data file each for vapour-liquid equilibrium (VLE),
// liquid-liquid equilibrium and solubility (LLE) and heats of mixing (HE).
// RUZDataBase reads the indexes once, lists the sets that fit the chosen
// components and filters, and loads chosen sets into reg_info records, the
// one exchange record of an imported data set.
//
// The files are read as they are; a count, length or offset that does not fit
// the file ends the read of that table or set instead of running past it, and
// the records and sets so left out are reported once per index or load.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nexum/Lists.h"
#include "nexum/Text.h"

class BinaryFile;
class ComponentList;
class FluidPhaseDataSet;
class reg_info;

// The experiment imported sets go to: the fluid-phase experiment, which
// makes one of its data sets of each record it is given (a copy; the record
// stays with the caller). componentPresent holds one byte per component of
// the experiment's fluid package, 1 when the record has a column for it.
class RUZDataSetReceiver {
public:
    virtual ~RUZDataSetReceiver() = default;
    // The new data set (null when none was made).
    virtual FluidPhaseDataSet* AddDataSet(const reg_info* record, const unsigned char* componentPresent) = 0;
};

// One imported data set: per point T (K), P (kPa), the excess enthalpy and
// the compositions x (liquid, first liquid or solubility), y (vapour) and x2
// (second liquid), one entry per component.
class reg_info {
public:
    static constexpr int32_t kEmptyInt = -32767;
    static constexpr double kEmpty = -32767.0;

    reg_info() = default;
    reg_info(const reg_info&) = default;
    reg_info& operator=(const reg_info&) = default;
    virtual ~reg_info() = default;

    // Arrays for the point count and n components: T, P and HE empty, every
    // composition entry empty; point weights are left unset.
    void Allocate(int components);
    // Each composition array by itself (x always, y for DataTypes 5, 6 and 8,
    // x2 for 7): entries but the last not above 0 become 1e-16, the last
    // becomes |1 - sum of the others| (at least 1e-16), then all are divided
    // by their sum. An array with an empty entry before the last is left.
    void NormalizeCompositions();
    // ids[k] is the component id of column k; after the call position j of
    // x, y and x2 holds the column of the list's component j, 0 when no
    // column names it.
    void ReorderComponents(const int* ids, ComponentList* list);

    Text name;
    int32_t numberOfPoints = kEmptyInt;
    int32_t numberOfComponents = kEmptyInt;
    double setWeight = kEmpty;
    std::vector<double> pointWeights;
    std::vector<std::vector<double>> x, y, x2;
    std::vector<double> T, P, HE;
    Text notes;
    int32_t source = 0;  // 0 these data bases, 2 a ".set" file
    int32_t dataType = 0;
    int32_t ofType = kEmptyInt;
};

class RUZDataSetList : public TPointerList<reg_info> {
public:
    RUZDataSetList() : TPointerList<reg_info>(true) {}
};

// A set of the indexes that fits the search.
struct RUZAvailableDataSet {
    Text name;
    Text label;
    int32_t index = 0;  // position of the record in its kind's index table
    int32_t kind = 0;   // 14409 VLE, 2599 LLE, 8332 HE
    uint8_t selected = 0;
    int32_t points = 0;
    int32_t setNumber = 0;
};

class RUZAvailableDataSetList : public TPointerList<RUZAvailableDataSet> {
public:
    RUZAvailableDataSetList() : TPointerList<RUZAvailableDataSet>(true) {}
};

class RUZDataBase {
public:
    static constexpr int32_t kVLE = 14409;
    static constexpr int32_t kLLE = 2599;
    static constexpr int32_t kHE = 8332;
    static constexpr int32_t kEmptyInt = -32767;
    static constexpr double kEmpty = -32767.0;
    // Bytes of an index header and record, and doubles of a point record.
    static constexpr int kHeaderBytes = 6;
    static constexpr int kVLERecordBytes = 32;
    static constexpr int kLLERecordBytes = 38;

    // One record of an index table. A VLE record has two keys and ids; the
    // third id is empty and its constant is the set's T (K) or P (kPa).
    struct IndexEntry {
        int32_t setNumber = 0;
        int32_t noteLines = 0;
        int32_t points = 0;
        int32_t code = 0;
        int32_t keys[3] = {0, 0, 0};
        int32_t ids[3] = {kEmptyInt, kEmptyInt, kEmptyInt};
        int32_t offset = 0;
        double constant = 0.0;
    };

    RUZDataBase() = default;
    RUZDataBase(const RUZDataBase&) = delete;
    RUZDataBase& operator=(const RUZDataBase&) = delete;

    // Reads the index tables not read yet; the name of the last index file
    // that could not be read, or null.
    const char* LoadIndexes();
    // 0, or -3 when the file cannot be opened (the table stays absent).
    int ReadVLEIndex();
    int ReadLLEIndex();
    int ReadHEIndex();
    // The index of a kind from an open file; its records that fit the file.
    void ReadIndex(BinaryFile& file, int32_t kind);

    bool IsVLEDataSetAvailable(int i) const;
    bool IsLLEDataSetAvailable(int i) const;
    bool IsHEDataSetAvailable(int i) const;
    // Appends the entries that fit the components and filters.
    void BuildAvailableDataSetList();
    // The provider's label of a data-type code ("Unknown" for another code),
    // cut to the buffer.
    static void GetDataTypeLabel(int code, char* buffer, size_t size = 32);
    static const char* DataTypeLabel(int code);
    // The DataType a set of that kind and code loads as.
    static int32_t DataTypeOf(int32_t kind, int32_t code);

    // 0, or -3 when the data file cannot be opened; -4 when the set does not
    // fit the file (no record is added then).
    int LoadDataSet(int index, int32_t kind);
    int LoadDataSet(BinaryFile& data, int index, int32_t kind);
    RUZDataSetList& LoadSelectedDataSets();

    // ---- Components, filters and lists ----
    void SetComponentList(ComponentList* list) { m_list = list; }
    ComponentList* GetComponentList() const { return m_list; }
    int32_t minPoints = kEmptyInt;
    int32_t dataTypeFilter = kEmptyInt;
    int32_t setNumberFilter = kEmptyInt;
    double pressure = 101.325;     // kPa
    double temperature = 298.15;   // K
    double pressureWindow = 10.0;  // kPa
    double temperatureWindow = 10.0;  // K

    RUZDataSetList& Loaded() { return m_loaded; }
    RUZAvailableDataSetList& Available() { return m_available; }
    // The record count of a kind's table, kEmptyInt while it is absent.
    int32_t Count(int32_t kind) const;
    const IndexEntry* Entry(int32_t kind, int i) const;
    bool AllIndexesLoaded() const { return m_allLoaded != 0; }

    // Where the index and data files of a kind are.
    static const char* IndexFileName(int32_t kind);
    static const char* DataFileName(int32_t kind);

private:
    struct Table {
        bool present = false;
        std::vector<IndexEntry> entries;
    };
    Table* TableOf(int32_t kind);
    const Table* TableOf(int32_t kind) const;
    int ReadIndexFile(int32_t kind);
    // The component ids of the list's first n components.
    int32_t ListId(int j) const;
    int ListCount() const;
    bool PassesCommonFilters(const IndexEntry& e) const;

    ComponentList* m_list = nullptr;
    RUZDataSetList m_loaded;
    RUZAvailableDataSetList m_available;
    Table m_vle, m_lle, m_he;
    uint8_t m_allLoaded = 0;
};
