#include "regression/RUZDataBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kAtmosphere = 101.325;  // kPa

// Doubles of a point record of each kind.
int PointDoubles(int32_t kind) {
    return kind == RUZDataBase::kVLE ? 4 : kind == RUZDataBase::kLLE ? 6 : 5;
}

bool ValidCode(int32_t code) {
    if (code >= 2 && code <= 7) return true;
    switch (code) {
    case 102: case 104: case 105: case 107: case 108: case 109:
    case 116: case 117: case 118: case 119: case 122:
    case 200: case 201:
        return true;
    default:
        return false;
    }
}

bool SolubilityCode(int32_t code) {
    return code == 102 || code == 104 || code == 105 || code == 107 || code == 108 || code == 109;
}

bool MutualSolubilityCode(int32_t code) {
    return code >= 116 && code <= 119 ? true : code == 122;
}

int NonzeroKeys(const RUZDataBase::IndexEntry& e) {
    int n = 0;
    for (int32_t k : e.keys) n += k != 0 ? 1 : 0;
    return n;
}

// Components of a set: two for VLE, its nonzero keys otherwise.
int ComponentsOf(int32_t kind, const RUZDataBase::IndexEntry& e) {
    return kind == RUZDataBase::kVLE ? 2 : NonzeroKeys(e);
}

void NormalizeArray(std::vector<double>& v) {
    const size_t n = v.size();
    if (n == 0) return;
    for (size_t k = 0; k + 1 < n; ++k)
        if (v[k] == reg_info::kEmpty) return;
    double others = 0.0;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (!(v[k] > 0.0)) v[k] = kTiny;
        others += v[k];
    }
    double last = std::fabs(1.0 - others);
    if (!(last > kTiny)) last = kTiny;
    v[n - 1] = last;
    const double sum = others + last;
    for (double& value : v) value /= sum;
}

const char* const kNotice =
    "\nExperimental data of the RUZ fluid-phase data bases\n"
    "Supplied by the RUZ data service\n"
    "of its institute for thermodynamic data\n"
    "All rights reserved";

}  // namespace

// ---------------------------------------------------------------------------
// reg_info

void reg_info::Allocate(int components) {
    numberOfComponents = components;
    const size_t points = numberOfPoints > 0 ? static_cast<size_t>(numberOfPoints) : 0;
    const size_t n = components > 0 ? static_cast<size_t>(components) : 0;
    pointWeights.assign(points, kEmpty);
    T.assign(points, kEmpty);
    P.assign(points, kEmpty);
    HE.assign(points, kEmpty);
    x.assign(points, std::vector<double>(n, kEmpty));
    y.assign(points, std::vector<double>(n, kEmpty));
    x2.assign(points, std::vector<double>(n, kEmpty));
}

void reg_info::NormalizeCompositions() {
    for (size_t p = 0; p < x.size(); ++p) {
        NormalizeArray(x[p]);
        if ((dataType == 5 || dataType == 6 || dataType == 8) && p < y.size()) NormalizeArray(y[p]);
        if (dataType == 7 && p < x2.size()) NormalizeArray(x2[p]);
    }
}

void reg_info::ReorderComponents(const int* ids, ComponentList* list) {
    if (!ids || !list) return;
    const int columns = numberOfComponents > 0 ? numberOfComponents : 0;
    const int listed = static_cast<int>(list->NC());
    for (size_t p = 0; p < x.size(); ++p) {
        for (std::vector<double>* a : {&x[p], &y[p], &x2[p]}) {
            const std::vector<double> saved = *a;
            std::fill(a->begin(), a->end(), 0.0);
            // Positions beyond the record's own columns have no place in it.
            for (int j = 0; j < listed && j < static_cast<int>(a->size()); ++j) {
                IndexedComponentInfo* entry = (*list)[j];
                ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
                if (!c) continue;
                const long id = c->IdGet();
                for (int k = 0; k < columns && k < static_cast<int>(saved.size()); ++k)
                    if (id == ids[k]) (*a)[static_cast<size_t>(j)] = saved[static_cast<size_t>(k)];
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Index tables

const char* RUZDataBase::IndexFileName(int32_t kind) {
    return kind == kVLE ? "bcdxy.the" : kind == kLLE ? "bcdxx.the" : kind == kHE ? "bcdhe.the" : nullptr;
}

const char* RUZDataBase::DataFileName(int32_t kind) {
    return kind == kVLE ? "bcdxy.thd" : kind == kLLE ? "bcdxx.thd" : kind == kHE ? "bcdhe.thd" : nullptr;
}

RUZDataBase::Table* RUZDataBase::TableOf(int32_t kind) {
    return kind == kVLE ? &m_vle : kind == kLLE ? &m_lle : kind == kHE ? &m_he : nullptr;
}

const RUZDataBase::Table* RUZDataBase::TableOf(int32_t kind) const {
    return const_cast<RUZDataBase*>(this)->TableOf(kind);
}

int32_t RUZDataBase::Count(int32_t kind) const {
    const Table* t = TableOf(kind);
    return t && t->present ? static_cast<int32_t>(t->entries.size()) : kEmptyInt;
}

const RUZDataBase::IndexEntry* RUZDataBase::Entry(int32_t kind, int i) const {
    const Table* t = TableOf(kind);
    if (!t || !t->present || i < 0 || i >= static_cast<int>(t->entries.size())) return nullptr;
    return &t->entries[static_cast<size_t>(i)];
}

void RUZDataBase::ReadIndex(BinaryFile& file, int32_t kind) {
    Table* table = TableOf(kind);
    if (!table) return;
    table->present = true;
    table->entries.clear();
    int32_t unused = 0;
    int16_t count = 0;
    if (!file.ReadInt(unused) || !file.ReadShort(count) || count <= 0) return;
    const int recordBytes = kind == kVLE ? kVLERecordBytes : kLLERecordBytes;
    const char* status = kind == kVLE   ? "Reading RUZ VLE Data Base indexes -- %d"
                         : kind == kLLE ? "Reading RUZ LLE Data Base indexes -- %d"
                                        : "Reading RUZ HE Data Base indexes -- %d";
    // Only whole records that the file holds are taken.
    const int64_t fits = file.Readable() / recordBytes;
    const int n = static_cast<int>(fits < count ? fits : count);
    // Records the index promises beyond its end are left out, once said.
    if (n < count) ErrorMsg("RUZRecordsDoNotFit", IndexFileName(kind), static_cast<int>(count - n));
    table->entries.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i % 20 == 0) UserStatusReport(Text::Format(status, i), 2);
        IndexEntry e;
        int16_t s[4] = {0, 0, 0, 0};
        bool ok = file.ReadShort(s[0]) && file.ReadShort(s[1]) && file.ReadShort(s[2]);
        if (kind == kVLE) {
            int16_t id0 = 0, id1 = 0;
            ok = ok && file.ReadShort(s[3]) && file.ReadInt(e.keys[0]) && file.ReadInt(e.keys[1]) &&
                 file.ReadShort(id0) && file.ReadShort(id1) && file.ReadInt(e.offset) &&
                 file.ReadDouble(e.constant);
            e.code = s[3];
            e.ids[0] = id0;
            e.ids[1] = id1;
        } else {
            int16_t ids[3] = {0, 0, 0};
            ok = ok && file.ReadInt(e.keys[0]) && file.ReadInt(e.keys[1]) && file.ReadInt(e.keys[2]) &&
                 file.ReadShort(s[3]) && file.ReadShort(ids[0]) && file.ReadShort(ids[1]) &&
                 file.ReadShort(ids[2]) && file.ReadInt(e.offset) && file.ReadDouble(e.constant);
            e.code = s[3];
            for (int k = 0; k < 3; ++k) e.ids[k] = ids[k];
        }
        if (!ok) break;
        e.setNumber = s[0];
        e.noteLines = s[1];
        e.points = s[2];
        table->entries.push_back(e);
    }
    if (kind == kHE) UserStatusClear(2);
}

int RUZDataBase::ReadIndexFile(int32_t kind) {
    BinaryFile file(BuildFilePath("Executable"), Text(IndexFileName(kind)));
    if (!file.Open(0)) return -3;
    ReadIndex(file, kind);
    file.Close();
    return 0;
}

int RUZDataBase::ReadVLEIndex() {
    return ReadIndexFile(kVLE);
}

int RUZDataBase::ReadLLEIndex() {
    return ReadIndexFile(kLLE);
}

int RUZDataBase::ReadHEIndex() {
    return ReadIndexFile(kHE);
}

const char* RUZDataBase::LoadIndexes() {
    m_allLoaded = 1;
    const char* missing = nullptr;
    for (const int32_t kind : {kVLE, kLLE, kHE}) {
        if (!TableOf(kind)->present && ReadIndexFile(kind) != 0) {
            m_allLoaded = 0;
            missing = IndexFileName(kind);
        }
    }
    return missing;
}

// ---------------------------------------------------------------------------
// Which sets fit

int RUZDataBase::ListCount() const {
    return m_list ? static_cast<int>(m_list->NC()) : 0;
}

int32_t RUZDataBase::ListId(int j) const {
    if (!m_list || j < 0 || j >= ListCount()) return kEmptyInt;
    IndexedComponentInfo* entry = (*m_list)[j];
    ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
    return c ? static_cast<int32_t>(c->IdGet()) : kEmptyInt;
}

bool RUZDataBase::PassesCommonFilters(const IndexEntry& e) const {
    if (minPoints != kEmptyInt && e.points < minPoints) return false;
    if (dataTypeFilter != kEmptyInt && dataTypeFilter != e.code) return false;
    return setNumberFilter == kEmptyInt || setNumberFilter == e.setNumber;
}

bool RUZDataBase::IsVLEDataSetAvailable(int i) const {
    const IndexEntry* e = Entry(kVLE, i);
    if (!e || ListCount() < 2) return false;
    const int32_t a = ListId(0), b = ListId(1);
    if (!((e->ids[0] == a && e->ids[1] == b) || (e->ids[0] == b && e->ids[1] == a))) return false;
    if (!ValidCode(e->code) || !PassesCommonFilters(*e)) return false;
    if (pressure == kEmpty && temperature == kEmpty) return true;
    const auto within = [&](double value, double window) {
        return value != kEmpty && window != kEmpty && e->constant >= value - window &&
               e->constant <= value + window;
    };
    if (e->code == 3 || e->code == 6) return within(pressure, pressureWindow);
    if (e->code == 2 || e->code == 5) return within(temperature, temperatureWindow);
    return false;
}

bool RUZDataBase::IsLLEDataSetAvailable(int i) const {
    const IndexEntry* e = Entry(kLLE, i);
    if (!e) return false;
    const int n = ListCount();
    if (NonzeroKeys(*e) != n) return false;
    int matches = 0;
    for (int j = 0; j < n; ++j) {
        const int32_t id = ListId(j);
        for (int32_t slot : e->ids) {
            if (slot == kEmptyInt) {
                if (n >= 3) return false;
                continue;
            }
            if (slot == id) ++matches;
        }
    }
    if (matches != n) return false;
    if (dataTypeFilter == 10 && (n < 2 || e->ids[0] != ListId(0) || e->ids[1] != ListId(1))) return false;
    if (!ValidCode(e->code)) return false;
    if (minPoints != kEmptyInt && e->points < minPoints) return false;
    if (dataTypeFilter != kEmptyInt) {
        const bool solubility = dataTypeFilter == 10 && (SolubilityCode(e->code) || e->code == 106 || e->code == 120);
        const bool mutual = dataTypeFilter == 7 && e->code >= 115 && e->code <= 119;
        if (!solubility && !mutual) return false;
    }
    return setNumberFilter == kEmptyInt || setNumberFilter == e->setNumber;
}

bool RUZDataBase::IsHEDataSetAvailable(int i) const {
    const IndexEntry* e = Entry(kHE, i);
    if (!e || NonzeroKeys(*e) > 2 || ListCount() < 2) return false;
    const int32_t a = ListId(0), b = ListId(1);
    if (!((e->ids[0] == a && e->ids[1] == b) || (e->ids[0] == b && e->ids[1] == a))) return false;
    return ValidCode(e->code) && PassesCommonFilters(*e);
}

const char* RUZDataBase::DataTypeLabel(int code) {
    switch (code) {
    case 2: return "PX (Cte T)";
    case 3: return "TX (Cte P)";
    case 4: return "TPX";
    case 5: return "PXY (Cte T)";
    case 6: return "TXY (Cte P)";
    case 7: return "TPXY";
    case 200: return "HE_X_T";
    case 201: return "HE_X_T_P";
    case 202: return "HE_X1X2_T";
    case 203: return "HE_X1X2_T_P";
    default: break;
    }
    if (SolubilityCode(code)) return "Solubility12";
    if (MutualSolubilityCode(code)) return "TXX (Mutual Solubility)";
    return "Unknown";
}

void RUZDataBase::GetDataTypeLabel(int code, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s", DataTypeLabel(code));
}

int32_t RUZDataBase::DataTypeOf(int32_t kind, int32_t code) {
    if (kind == kHE) return 11;
    if (kind == kVLE) {
        static const int32_t vle[] = {2, 0, 4, 5, 6, 8};  // codes 2 to 7
        return code >= 2 && code <= 7 ? vle[code - 2] : kVLE;
    }
    if (SolubilityCode(code)) return 10;
    if (MutualSolubilityCode(code)) return 7;
    return kLLE;
}

void RUZDataBase::BuildAvailableDataSetList() {
    const int n = ListCount();
    const auto append = [&](int32_t kind, bool (RUZDataBase::*accepts)(int) const, const char* nameFormat,
                            bool labelHE) {
        const Table* t = TableOf(kind);
        if (!t->present) return;
        int running = 0;
        for (int i = 0; i < static_cast<int>(t->entries.size()); ++i) {
            if (!(this->*accepts)(i)) continue;
            const IndexEntry& e = t->entries[static_cast<size_t>(i)];
            auto* entry = new RUZAvailableDataSet;
            entry->name = Text::Format(nameFormat, ++running);
            entry->label = labelHE ? Text("HE") : Text(DataTypeLabel(e.code));
            entry->index = i;
            entry->kind = kind;
            entry->points = e.points;
            entry->setNumber = e.setNumber;
            m_available += entry;
        }
    };
    if (n == 2) {
        append(kVLE, &RUZDataBase::IsVLEDataSetAvailable, "VLE_%-d", false);
        append(kHE, &RUZDataBase::IsHEDataSetAvailable, "HE_%-d", true);
    }
    if (n <= 3) append(kLLE, &RUZDataBase::IsLLEDataSetAvailable, "LLE_%-d", false);
}

// ---------------------------------------------------------------------------
// Loading sets

int RUZDataBase::LoadDataSet(int index, int32_t kind) {
    if (!Entry(kind, index)) return -4;
    BinaryFile data(BuildFilePath("Executable"), Text(DataFileName(kind)));
    if (!data.Open(0)) return -3;
    const int result = LoadDataSet(data, index, kind);
    data.Close();
    return result;
}

int RUZDataBase::LoadDataSet(BinaryFile& data, int index, int32_t kind) {
    const IndexEntry* e = Entry(kind, index);
    if (!e || e->offset < 0 || e->noteLines < 0 || e->points < 0 || !data.SeekTo(e->offset)) return -4;
    const int n = ComponentsOf(kind, *e);
    std::vector<int> ids(static_cast<size_t>(n), kEmptyInt);
    for (int k = 0; k < n && k < (kind == kLLE ? 3 : 2); ++k) ids[static_cast<size_t>(k)] = e->ids[k];

    // The set is read into a record of its own and joins the list only when
    // the whole of it was in the file.
    auto set = std::make_unique<reg_info>();
    set->dataType = DataTypeOf(kind, e->code);
    set->source = 0;
    const char* format = kind == kVLE ? "RUZ_VLE_SET_%-5d" : kind == kLLE ? "RUZ_LLE_SET_%-5d" : "RUZ_HE_SET_%-5d";
    set->name = Text::Format(format, static_cast<int>(e->setNumber));
    set->numberOfPoints = e->points;
    std::string notes;
    for (int line = 0; line < e->noteLines; ++line) {
        int16_t length = 0;
        if (!data.ReadShort(length) || !data.Fits(length)) return -4;
        std::string text(static_cast<size_t>(length), '\0');
        if (length > 0 && !data.ReadBytes(&text[0], static_cast<uint32_t>(length))) return -4;
        notes += text;
        notes += '\n';
    }
    notes += kNotice;
    set->notes = Text(notes);

    const int doubles = PointDoubles(kind);
    if (!data.Fits(static_cast<int64_t>(e->points) * doubles, 8)) return -4;
    set->Allocate(n);
    const int32_t type = set->dataType;
    for (int p = 0; p < e->points; ++p) {
        double c[7] = {0, 0, 0, 0, 0, 0, 0};  // c[1] .. c[6] as the file numbers them
        if (!data.Read(c + 1, static_cast<uint32_t>(doubles))) return -4;
        const size_t q = static_cast<size_t>(p);
        std::vector<double>& x = set->x[q];
        std::vector<double>& y = set->y[q];
        std::vector<double>& x2 = set->x2[q];
        const auto put = [](std::vector<double>& a, size_t k, double v) {
            if (k < a.size()) a[k] = v;
        };
        if (kind == kVLE && (type == 0 || type == 2 || type == 4)) {
            set->T[q] = c[1], set->P[q] = c[2], put(x, 0, c[3]);
        } else if (kind == kVLE && (type == 5 || type == 6)) {
            set->T[q] = c[1], set->P[q] = c[2], put(x, 0, c[3]), put(y, 0, c[4]);
        } else if (kind == kVLE && type == 8) {
            put(x, 0, c[1]), set->T[q] = c[2], put(y, 0, c[3]), set->P[q] = c[4];
        } else if (kind == kLLE && type == 7) {
            set->T[q] = c[1], set->P[q] = c[2];
            for (int k = 1; k <= n - 1 && 4 + k <= 6; ++k) {
                put(x, static_cast<size_t>(k - 1), c[2 + k]);
                put(x2, static_cast<size_t>(k - 1), c[4 + k]);
            }
        } else if (kind == kLLE && type == 10) {
            set->T[q] = c[1], set->P[q] = c[2], put(x, 0, c[3]);
        } else if (kind == kHE && type == 11) {
            set->T[q] = c[1], set->P[q] = c[2], set->HE[q] = c[3], put(x, 0, c[4]);
        }
        if ((type == 7 || type == 10) && !(set->P[q] > 0.0)) set->P[q] = kAtmosphere;
    }
    set->NormalizeCompositions();
    set->ReorderComponents(ids.data(), m_list);
    m_loaded += set.release();
    return 0;
}

RUZDataSetList& RUZDataBase::LoadSelectedDataSets() {
    if (!m_list || !m_allLoaded) return m_loaded;
    int refused = 0;
    for (int i = 0; i < m_available.Count(); ++i) {
        RUZAvailableDataSet* entry = m_available[i];
        if (entry && entry->selected && LoadDataSet(entry->index, entry->kind) == -4) ++refused;
    }
    // Sets that do not fit their data file are left out, once said.
    if (refused > 0) ErrorMsg("RUZDataSetsDoNotFit", refused);
    return m_loaded;
}
