#include "databases/IPInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

#include "components/ComponentInfo.h"
#include "databases/IPComponentSource.h"
#include "databases/IPDataBase.h"
#include "databases/IPManager.h"
#include "databases/QnTokenFile.h"
#include "nexum/BinaryFile.h"
#include "nexum/FileName.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"

namespace {

constexpr uint32_t kStoreVersion = 4;

bool IsEmptyValue(double v) {
    return v == IPInfo::kEmpty;
}

// In-memory status to the code written to the user file, in this order.
const unsigned char kUserStatusMap[][2] = {{8, 8},   {0, 16},  {1, 17},  {2, 18}, {3, 19},
                                           {4, 20},  {5, 21},  {6, 22},  {7, 23}, {10, 24},
                                           {11, 25}, {12, 26}, {13, 27}, {15, 28}};

bool IsUserCode(unsigned code) {
    return code == 8 || (code >= 16 && code <= 28);
}

// dir + "/" + name; a directory that already ends in '/' (or '\\') gets no
// second separator and an empty one gives the name alone.
Text JoinPath(const Text& dir, const Text& name) {
    if (dir.IsEmpty()) return name;
    const char last = dir[dir.Length() - 1];
    if (last == '/' || last == '\\') return dir + name;
    return dir + "/" + name;
}

// The local date and time in the C library's ctime form, without its newline.
Text CTimeNow() {
    const std::time_t t = static_cast<std::time_t>(plat::Now());
    char buf[64] = {0};
    if (!ctime_r(&t, buf)) return Text();
    Text text(buf);
    text.Trim();
    return text;
}

float AsFloat(double v) {
    if (std::isnan(v)) return static_cast<float>(IPInfo::kEmpty);
    return static_cast<float>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and layout

IPInfo::IPInfo(ComponentManager* cm) : m_cm(cm) {}

uint64_t IPInfo::NextModificationNumber() {
    static std::atomic<uint64_t> sequence{0};
    return sequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

IPInfo::~IPInfo() = default;

void IPInfo::Setup(const Text& pattern, const Text& originatingDatabase, const Text& name,
                   const Text& bibliographyName) {
    m_pattern = pattern;
    m_originatingDB = originatingDatabase;
    m_name = name;
    m_bibliographyName = bibliographyName;

    m_kinds.clear();
    for (int p = 0; p < pattern.Length(); ++p) {
        switch (pattern[p]) {
            case 's':
                m_kinds.push_back(Symmetric);
                break;
            case '-':
                m_kinds.push_back(AntiSymmetric);
                break;
            case '1':
                m_kinds.push_back(Asymmetric);
                break;
            default:
                break;
        }
    }
    m_m = static_cast<int32_t>(m_kinds.size());
    m_nc = plat::IPComponentCount(m_cm);
    m_iStride = static_cast<uint32_t>(m_m) * static_cast<uint32_t>(m_nc);
    m_jStride = static_cast<uint32_t>(m_m);
    const size_t n = static_cast<size_t>(m_nc) * static_cast<size_t>(m_nc) * static_cast<size_t>(m_m);
    m_values.assign(n, kEmpty);
    m_status.assign(n, IPMethodNotSet);
    m_entryModified.assign(n, 0);
    m_setModified = 0;
    m_matrixModified = 0;
    NoteModification();
}

void IPInfo::SetupEstimationMethods(int n, const unsigned char* list) {
    m_methods.clear();
    if (!list || n < 0) return;
    m_methods.assign(list, list + n);
    m_methods.push_back(IPMethodNone);
}

int IPInfo::NEstimationMethods() const {
    int n = 0;
    while (n < static_cast<int>(m_methods.size()) && m_methods[static_cast<size_t>(n)] != IPMethodNone) ++n;
    return n;
}

IPEstimationMethods IPInfo::EstimationMethodAt(int n) const {
    if (n < 0 || n >= NEstimationMethods()) return IPMethodNone;
    return static_cast<IPEstimationMethods>(m_methods[static_cast<size_t>(n)]);
}

bool IPInfo::ValidEntry(int i, int j, int k) const {
    return i >= 0 && j >= 0 && k >= 0 && i < m_nc && j < m_nc && k < m_m;
}

// ---------------------------------------------------------------------------
// Entries

int IPInfo::Map3D(int i, int j, int k) const {
    return ValidEntry(i, j, k) ? static_cast<int>(At(i, j, k)) : -1;
}

double* IPInfo::IJK(int i, int j, int k) {
    if (!ValidEntry(i, j, k)) return nullptr;
    NoteModification();  // the caller may write through it
    return &m_values[At(i, j, k)];
}

double IPInfo::GetKij(int i, int j, int k) const {
    if (!ValidEntry(i, j, k)) return kEmpty;
    if (m_kinds[static_cast<size_t>(k)] == Symmetric && j > i) std::swap(i, j);
    return m_values[At(i, j, k)];
}

double* IPInfo::GetKijAddr(int i, int j, int k) {
    if (!ValidEntry(i, j, k)) return nullptr;
    if (m_kinds[static_cast<size_t>(k)] == Symmetric && j > i) std::swap(i, j);
    NoteModification();  // the caller may write through it
    return &m_values[At(i, j, k)];
}

void IPInfo::PutKij(int i, int j, int k, double value, IPEstimationMethods method) {
    if (!ValidEntry(i, j, k)) return;
    const uint32_t kind = m_kinds[static_cast<size_t>(k)];
    if (kind == Symmetric && j > i) std::swap(i, j);
    m_values[At(i, j, k)] = value;
    // The mirror of an antisymmetric parameter is the negative, but an empty
    // entry stays empty in both directions (negating it would make +32767, a
    // plausible-looking number).
    if (kind == AntiSymmetric && i != j) m_values[At(j, i, k)] = IsEmptyValue(value) ? value : -value;
    m_status[At(i, j, k)] = method;
    m_status[At(j, i, k)] = method;
    m_entryModified[At(i, j, k)] = 1;
    m_entryModified[At(j, i, k)] = 1;
    m_setModified = 1;
    m_matrixModified = 1;
    NoteModification();
}

void IPInfo::VectorPut(int i, int j, int k, double value, IPEstimationMethods method) {
    if (!ValidEntry(i, j, k)) return;
    NoteModification();
    m_values[At(i, j, k)] = value;
    m_status[At(i, j, k)] = method;
}

void IPInfo::SetVectorFromDB(int i, int j, const double* values, IPEstimationMethods method) {
    if (!values || !ValidEntry(i, j, 0)) return;
    NoteModification();
    // The backward value of a '2' belongs to the asymmetric parameters in
    // their order, so a pattern such as "1s2" fills parameter 0 forward from
    // the first value and backward from the third.
    std::vector<int> asymmetric;
    for (int k = 0; k < m_m; ++k)
        if (m_kinds[static_cast<size_t>(k)] == Asymmetric) asymmetric.push_back(k);
    int forward = 0;
    size_t backward = 0;
    for (int p = 0; p < m_pattern.Length(); ++p) {
        const double v = values[p];
        switch (m_pattern[p]) {
            case 's':
                if (forward < m_m) {
                    VectorPut(i, j, forward, v, method);
                    VectorPut(j, i, forward, v, method);
                }
                ++forward;
                break;
            case '-':
                if (forward < m_m) {
                    VectorPut(i, j, forward, IsEmptyValue(v) ? v : -v, method);
                    if (i != j) VectorPut(j, i, forward, v, method);
                }
                ++forward;
                break;
            case '1':
                if (forward < m_m) VectorPut(i, j, forward, v, method);
                ++forward;
                break;
            case '2':
                if (backward < asymmetric.size()) VectorPut(j, i, asymmetric[backward], v, method);
                ++backward;
                break;
            default:
                break;
        }
    }
}

void IPInfo::SetKijStatus(int i, int j, int k, IPEstimationMethods method) {
    if (!ValidEntry(i, j, k)) return;
    m_status[At(i, j, k)] = method;
    m_status[At(j, i, k)] = method;
    m_entryModified[At(i, j, k)] = 1;
    m_entryModified[At(j, i, k)] = 1;
    m_setModified = 1;
}

void IPInfo::SetVectorKijStatus(int i, int j, IPEstimationMethods method) {
    for (int k = 0; k < m_m; ++k) SetKijStatus(i, j, k, method);
}

IPEstimationMethods IPInfo::GetKijStatus(int i, int j, int k) const {
    if (!ValidEntry(i, j, k)) return IPMethodNotSet;
    return static_cast<IPEstimationMethods>(m_status[At(i, j, k)]);
}

IPEstimationMethods IPInfo::GetSameKijStatus(int i, int j) const {
    if (!ValidEntry(i, j, 0)) return IPMethodNotSet;
    const unsigned char first = m_status[At(i, j, 0)];
    for (int k = 1; k < m_m; ++k)
        if (m_status[At(i, j, k)] != first) return static_cast<IPEstimationMethods>(kMixedStatus);
    return static_cast<IPEstimationMethods>(first);
}

bool IPInfo::IsUserStatus(int i, int j, int k) const {
    return ValidEntry(i, j, k) && IsUserCode(m_status[At(i, j, k)]);
}

bool IPInfo::IsUserStatus(int i, int j) const {
    for (int k = 0; k < m_m; ++k)
        if (IsUserStatus(i, j, k)) return true;
    return false;
}

unsigned char IPInfo::GetModifiedPair(int i, int j, int k) const {
    return ValidEntry(i, j, k) ? m_entryModified[At(i, j, k)] : 0;
}

void IPInfo::ClearModified() {
    std::fill(m_entryModified.begin(), m_entryModified.end(), 0);
    m_setModified = 0;
    m_matrixModified = 0;
    NoteModification();
}

IPInfo::Kind IPInfo::GetKind(int k) const {
    if (k < 0 || k >= m_m) return Asymmetric;
    return static_cast<Kind>(m_kinds[static_cast<size_t>(k)]);
}

bool IPInfo::IsSymmetric(int k) const {
    const Kind kind = GetKind(k);
    return k >= 0 && k < m_m && (kind == Symmetric || kind == AntiSymmetric);
}

bool IPInfo::IsNegSymmetric(int k) const {
    return k >= 0 && k < m_m && GetKind(k) == AntiSymmetric;
}

// ---------------------------------------------------------------------------
// Chien-Null panes

ChienNullKijTypes IPInfo::ChienNullKijType(int i, int j) const {
    const double v = GetKij(i, j, m_m - 1);
    if (!std::isfinite(v) || v <= static_cast<double>(std::numeric_limits<int>::min()) ||
        v >= static_cast<double>(std::numeric_limits<int>::max()))
        return static_cast<ChienNullKijTypes>(-32767);
    return static_cast<ChienNullKijTypes>(static_cast<int>(v));
}

int IPInfo::GetPaneIndex(int i, int j, int pane) const {
    if (!(m_name == "cn" || m_name == "CN")) return pane;
    switch (static_cast<int>(ChienNullKijType(i, j))) {
        case CNHenryPair:
            return pane < 2 ? pane : -32767;
        case CNEnergy:
            return pane;
        case CNEnergyAlt:
            return pane + 3;
        case CNVolumeEnergy:
            return pane + 6;
        case CNNRTLForm:
            return pane + 9;
        case CNDirect:
            return pane + 12;
        case CNRegularSolution:
        case CNNoCoefficients:
            return -32767;
        default:
            return pane;
    }
}

// ---------------------------------------------------------------------------
// Components added and removed

namespace {

// The per-entry arrays of a set.
struct EntryArrays {
    std::vector<double>& values;
    std::vector<unsigned char>& status;
    std::vector<unsigned char>& modified;
};

// Lays the entries (m parameters per ordered pair, strides iStride and
// jStride) out again for from.size() components: the new entry (a, b, k) is
// the old (from[a], from[b], k), and a component with from = -1 (one just
// added) has empty, unset, unmodified entries. Returns the new i stride.
uint32_t Relayout(EntryArrays e, uint32_t iStride, uint32_t jStride, int m, const std::vector<int>& from) {
    const int nc = static_cast<int>(from.size());
    const size_t n = static_cast<size_t>(nc) * static_cast<size_t>(nc) * static_cast<size_t>(m);
    std::vector<double> values(n, IPInfo::kEmpty);
    std::vector<unsigned char> status(n, IPMethodNotSet);
    std::vector<unsigned char> modified(n, 0);
    const uint32_t newIStride = static_cast<uint32_t>(nc) * static_cast<uint32_t>(m);
    for (int a = 0; a < nc; ++a) {
        const int oa = from[static_cast<size_t>(a)];
        if (oa < 0) continue;
        for (int b = 0; b < nc; ++b) {
            const int ob = from[static_cast<size_t>(b)];
            if (ob < 0) continue;
            for (int k = 0; k < m; ++k) {
                const size_t to = static_cast<size_t>(a) * newIStride + static_cast<size_t>(b) * jStride +
                                  static_cast<size_t>(k);
                const size_t old = static_cast<size_t>(oa) * iStride + static_cast<size_t>(ob) * jStride +
                                   static_cast<size_t>(k);
                values[to] = e.values[old];
                status[to] = e.status[old];
                modified[to] = e.modified[old];
            }
        }
    }
    e.values.swap(values);
    e.status.swap(status);
    e.modified.swap(modified);
    return newIStride;
}

}  // namespace

void IPInfo::AddedComponent(int index) {
    if (index < 0 || index > m_nc) return;
    std::vector<int> from(static_cast<size_t>(m_nc) + 1);
    for (int a = 0; a <= m_nc; ++a) from[static_cast<size_t>(a)] = a == index ? -1 : a < index ? a : a - 1;
    m_iStride = Relayout({m_values, m_status, m_entryModified}, m_iStride, m_jStride, m_m, from);
    m_nc = static_cast<int32_t>(from.size());
    NoteModification();
}

void IPInfo::RemovedComponent(int index) {
    if (index < 0 || index >= m_nc) return;
    std::vector<int> from(static_cast<size_t>(m_nc) - 1);
    for (int a = 0; a < m_nc - 1; ++a) from[static_cast<size_t>(a)] = a < index ? a : a + 1;
    m_iStride = Relayout({m_values, m_status, m_entryModified}, m_iStride, m_jStride, m_m, from);
    m_nc = static_cast<int32_t>(from.size());
    NoteModification();
}

// ---------------------------------------------------------------------------
// User text file

bool IPInfo::WriteModifiedPair(QnTokenFile& file, int i, int j, int k) {
    if (!ValidEntry(i, j, k)) return false;
    const unsigned char status = m_status[At(i, j, k)];
    int code = -1;
    for (const auto& pair : kUserStatusMap)
        if (pair[0] == status) code = pair[1];
    // A status read back from a user file is already in the file's form.
    if (code < 0 && IsUserCode(status)) code = status;
    if (code < 0) {
        ErrorMsg("IPUserStatErr", static_cast<int>(status));
        code = IPMethodUserSpecified;
    }
    // The partner value: (j, i) for every parameter that holds both
    // directions (an antisymmetric one included, so that reading the record
    // back restores the signs), (i, j) again for a symmetric one.
    const double second =
        m_kinds[static_cast<size_t>(k)] == Symmetric ? m_values[At(i, j, k)] : m_values[At(j, i, k)];
    // The reals are written right-aligned in 22 columns, so a blank always
    // separates them from the numbers before.
    file.PutFormatted("%d %d %d %d", plat::IPComponentId(m_cm, i), plat::IPComponentId(m_cm, j), k, code);
    file.PutReal(m_values[At(i, j, k)]);
    file.PutReal(second);
    file.PutNewLine();
    return !file.ErrorLatched();
}

bool IPInfo::WriteModified() {
    IPDBManager::InitHierarchy();
    const int nDirs = IPDBManager::GetNDirectories();
    const Text dir = nDirs > 0 ? IPDBManager::GetDirectory(nDirs - 1) : Text(".");
    const Text path = JoinPath(dir, m_name + "u.txt");

    QnTokenFile file(path);
    if (FileName(path).ExistsOnDisk()) {
        if (!file.Open(true)) {
            ErrorMsg("qncannotopenipuser", m_name);
            return false;
        }
    } else {
        if (!file.Create()) {
            ErrorMsg("qncannotcreateipuser", m_name);
            return false;
        }
        file.PutText(Text("IP_76z5d"), true);
    }
    file.SetExactReals(true);

    int count = 0;
    for (int i = 0; i < m_nc; ++i)
        for (int j = 0; j < i; ++j)
            for (int k = 0; k < m_m; ++k)
                if (m_entryModified[At(i, j, k)]) ++count;

    bool ok = !file.ErrorLatched();
    bool first = true;
    for (int i = 0; ok && i < m_nc; ++i) {
        for (int j = 0; ok && j < i; ++j) {
            for (int k = 0; ok && k < m_m; ++k) {
                if (!m_entryModified[At(i, j, k)]) continue;
                if (first) {
                    file.PutText("# " + CTimeNow(), true);
                    file.PutFormatted("2 %d\n", count);
                    first = false;
                }
                ok = WriteModifiedPair(file, i, j, k);
            }
        }
    }
    const bool closed = file.Close();
    if (!ok || !closed) return false;
    ClearModified();
    return true;
}

// ---------------------------------------------------------------------------
// Older-format user database

bool IPInfo::WriteDromiDataBase() {
    static const char* const kKeys[] = {"pr", "srk",  "kd", "zj", "prsv",  "marg",   "vanl",
                                        "wl", "nrtl", "uq", "cn", "gnrtl", "virial", "hmix"};
    bool known = false;
    for (const char* key : kKeys) known = known || m_name == key;
    if (!known) return false;

    // The PRSV set is "sv" in this format; the set keeps its own name.
    const Text stem = m_name == "prsv" ? Text("sv") : m_name;
    Text idxName, datName;
    if (m_name == "virial") {
        idxName = "virialus.idx";
        datName = "virialus.dat";
    } else if (m_name == "hmix") {
        idxName = "rkistusr.idx";
        datName = "rkistusr.dat";
    } else {
        idxName = stem + "user.idx";
        datName = stem + "user.dat";
    }
    const Text exe = BuildFilePath("Executable");
    BinaryFile idx(exe, idxName);
    BinaryFile dat(exe, datName);
    if (!idx.Create() || !dat.Create()) return false;

    // Component numbers of the format: an id up to 4000 is its own number;
    // larger ids are numbered from 3501 in list order.
    std::vector<int> number(static_cast<size_t>(m_nc));
    int next = 3501;
    for (int c = 0; c < m_nc; ++c) {
        const long id = plat::IPComponentId(m_cm, c);
        number[static_cast<size_t>(c)] = (id >= 0 && id <= 4000) ? static_cast<int>(id) : next++;
    }

    bool ok = idx.WriteInt(-10003) && dat.WriteInt(-10003);
    const bool cn = m_name == "cn";
    const int nWritten = cn ? m_m - 1 : m_m;
    for (int s = 1; ok && s <= 1999; ++s) {
        const int num = s < 1000 ? s : s + 2000;
        int c = -1;
        for (int x = 0; x < m_nc && c < 0; ++x)
            if (number[static_cast<size_t>(x)] == num) c = x;
        if (c < 0) {
            ok = idx.WriteInt(-32767);
            continue;
        }
        ok = idx.WriteInt(dat.CurOffset()) && dat.WriteShort(num);

        // Per-component constants.
        ComponentInfo* comp = plat::IPComponentAt(m_cm, c);
        auto constant = [&](FenwixEnums::TInd t) {
            return comp ? AsFloat(comp->BasicGet(t)) : static_cast<float>(kEmpty);
        };
        if (stem == "sv") {
            ok = ok && dat.WriteFloat(constant(FenwixEnums::PRSVKappa1));
        } else if (stem == "wl") {
            ok = ok && dat.WriteFloat(constant(FenwixEnums::WilsonMolarVolume));
        } else if (stem == "uq") {
            ok = ok && dat.WriteFloat(constant(FenwixEnums::UNIQUACVolume)) &&
                 dat.WriteFloat(constant(FenwixEnums::UNIQUACArea));
        } else if (cn) {
            ok = ok && dat.WriteFloat(constant(FenwixEnums::ChienNullSolPar)) &&
                 dat.WriteFloat(constant(FenwixEnums::ChienNullVolume));
        } else if (stem == "virial") {
            ok = ok && dat.WriteFloat(AsFloat(GetKij(c, c, 0)));
        }

        for (int d = 0; ok && d < m_nc; ++d) {
            if (d == c) continue;
            ok = dat.WriteFloat(static_cast<float>(number[static_cast<size_t>(d)]));
            if (ok && stem == "hmix") ok = dat.WriteFloat(2.0f);
            for (int k = 0; ok && k < nWritten; ++k) {
                if (m_kinds[static_cast<size_t>(k)] == Asymmetric)
                    ok = dat.WriteFloat(AsFloat(m_values[At(c, d, k)])) &&
                         dat.WriteFloat(AsFloat(m_values[At(d, c, k)]));
                else
                    ok = dat.WriteFloat(AsFloat(GetKij(c, d, k)));
            }
        }
        ok = ok && dat.WriteFloat(static_cast<float>(IPDBManager::kGroupMarker));
    }
    const bool idxClosed = idx.Close();
    const bool datClosed = dat.Close();
    return ok && idxClosed && datClosed;
}

// ---------------------------------------------------------------------------
// Store and recall

bool IPInfo::StoreClassData(BinaryFile& file) const {
    if (!file.WriteUInt(kStoreVersion) || !file.WriteByte(m_setModified) || !file.WriteText(m_name))
        return false;
    if (!m_setModified) return true;
    const uint32_t n = static_cast<uint32_t>(m_values.size());
    if (!file.WriteInt(m_nc) || !file.WriteInt(m_m) || !file.Write(m_values.data(), n) ||
        !file.WriteInt(m_iStride) || !file.WriteInt(m_jStride) || !file.WriteByte(m_matrixModified) ||
        !file.WriteText(m_pattern) || !file.WriteText(m_bibliographyName))
        return false;
    for (uint32_t kind : m_kinds)
        if (!file.WriteInt(kind)) return false;
    if (!file.WriteByte(m_setModified) || !file.Write(m_entryModified.data(), n) ||
        !file.Write(m_status.data(), n) || !file.WriteText(m_originatingDB))
        return false;
    // The method list with its terminator; a set without one writes an
    // empty list (0 and the terminator), which the reader reads back whole.
    const int nMethods = NEstimationMethods();
    std::vector<uint8_t> methods(m_methods.begin(), m_methods.begin() + nMethods);
    methods.push_back(IPMethodNone);
    return file.WriteUInt(static_cast<uint32_t>(nMethods)) &&
           file.Write(methods.data(), static_cast<uint32_t>(methods.size()));
}

bool IPInfo::RecallClassData(BinaryFile& file) {
    uint32_t version = 0;
    uint8_t setModified = 0;
    Text name;
    if (!file.ReadUInt(version) || version < 1 || !file.ReadByte(setModified) || !file.ReadText(name))
        return false;
    if (!setModified) {
        // The data are not in the case; RecallFixUp reads them again.
        m_name = name;
        m_setModified = 0;
        return true;
    }

    int32_t nc = 0, m = 0;
    if (!file.ReadInt(nc) || !file.ReadInt(m) || nc < 0 || m < 0) return false;
    const uint64_t pairs = static_cast<uint64_t>(nc) * static_cast<uint64_t>(nc);
    const uint64_t total = pairs * static_cast<uint64_t>(m);
    // Every value, kind and per-pair byte takes at least one byte of the
    // frame: a count beyond what is left is a damaged record, not an
    // allocation to attempt. Each count is bounded on its own, so a zero in
    // one cannot let the other through.
    const uint64_t left = static_cast<uint64_t>(file.Readable());
    if (static_cast<uint64_t>(m) > left || total > left || (version < 3 && pairs > left) ||
        total > std::numeric_limits<uint32_t>::max())
        return false;
    const uint32_t n = static_cast<uint32_t>(total);

    std::vector<double> values(n);
    int32_t iStride = 0, jStride = 0;
    uint8_t matrixModified = 0;
    Text pattern, bibliographyName;
    if (!file.Read(values.data(), n) || !file.ReadInt(iStride) || !file.ReadInt(jStride) ||
        !file.ReadByte(matrixModified) || !file.ReadText(pattern) || !file.ReadText(bibliographyName))
        return false;
    if (static_cast<int64_t>(iStride) != static_cast<int64_t>(nc) * m || jStride != m) return false;

    std::vector<uint32_t> kinds(static_cast<size_t>(m));
    for (auto& kind : kinds) {
        if (version >= 4) {
            int32_t v = 0;
            if (!file.ReadInt(v) || v < 0 || v > static_cast<int32_t>(Asymmetric)) return false;
            kind = static_cast<uint32_t>(v);
        } else {
            // Older records hold a symmetric flag per parameter.
            uint8_t b = 0;
            if (!file.ReadByte(b)) return false;
            kind = b ? Symmetric : Asymmetric;
        }
    }
    uint8_t setModified2 = 0;
    if (!file.ReadByte(setModified2)) return false;

    std::vector<unsigned char> flags(n, setModified);
    std::vector<unsigned char> status(n);
    if (version >= 3) {
        if (!file.Read(flags.data(), n) || !file.Read(status.data(), n)) return false;
    } else {
        // One byte per pair, given to all its parameters.
        std::vector<unsigned char> perPair(static_cast<size_t>(pairs));
        if (version == 2) {
            if (!file.Read(perPair.data(), static_cast<uint32_t>(pairs))) return false;
            for (size_t p = 0; p < perPair.size(); ++p)
                for (int k = 0; k < m; ++k)
                    flags[p * static_cast<size_t>(m) + static_cast<size_t>(k)] = perPair[p];
        }
        if (!file.Read(perPair.data(), static_cast<uint32_t>(pairs))) return false;
        for (size_t p = 0; p < perPair.size(); ++p)
            for (int k = 0; k < m; ++k)
                status[p * static_cast<size_t>(m) + static_cast<size_t>(k)] = perPair[p];
    }

    Text originatingDB;
    uint32_t nMethods = 0;
    if (!file.ReadText(originatingDB) || !file.ReadUInt(nMethods)) return false;
    if (!file.Fits(static_cast<int64_t>(nMethods) + 1)) return false;
    // The list is read as written: the codes and the terminator, also when
    // the list is empty.
    std::vector<unsigned char> methods(static_cast<size_t>(nMethods) + 1);
    if (!file.Read(methods.data(), nMethods + 1) || methods.back() != IPMethodNone) return false;

    m_values.swap(values);
    m_nc = nc;
    m_m = m;
    m_iStride = static_cast<uint32_t>(iStride);
    m_jStride = static_cast<uint32_t>(jStride);
    m_matrixModified = matrixModified;
    m_pattern = pattern;
    m_bibliographyName = bibliographyName;
    m_kinds.swap(kinds);
    m_setModified = setModified2;
    m_entryModified.swap(flags);
    m_status.swap(status);
    m_name = name;
    m_originatingDB = originatingDB;
    if (nMethods == 0)
        m_methods.clear();
    else
        m_methods.swap(methods);
    return true;
}

bool IPInfo::RecallFixUp(IPManager* manager) {
    if (!m_setModified && manager) manager->Get(m_name, 0, this);
    return true;
}
