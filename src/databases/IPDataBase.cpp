#include "databases/IPDataBase.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "databases/IPComponentSource.h"
#include "databases/QnTokenFile.h"
#include "nexum/BinaryFile.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"

namespace {

// Older-format user files: the file stem of a model key, the floats after
// each first component (A) and before each record's values (B).
struct DromiModel {
    const char* stem;
    const char* key;
    int skipA;
    int skipB;
};
const DromiModel kDromiModels[] = {
    {"marguser", "marg", 0, 0}, {"nrtluser", "nrtl", 0, 0},   {"gnrtluser", "gnrtl", 0, 0},
    {"pruser", "pr", 0, 0},     {"srkuser", "srk", 0, 0},     {"uquser", "uq", 2, 0},
    {"vanluser", "vanl", 0, 0}, {"wluser", "wl", 1, 0},       {"svuser", "prsv", 1, 0},
    {"cnuser", "cn", 2, 0},     {"virialus", "virial", 1, 0}, {"zjuser", "zj", 0, 0},
    {"rkistusr", "hmix", 0, 1}};

const DromiModel* FindDromiModel(const Text& key) {
    for (const DromiModel& m : kDromiModels)
        if (key == m.key) return &m;
    return nullptr;
}

// Versions the older format accepts.
constexpr int32_t kDromiVersionLow = -10999;
constexpr int32_t kDromiVersionHigh = -10000;

const char kUserFileWord[] = "IP_76z5d";

std::vector<Text>& Directories() {
    static std::vector<Text> dirs;
    return dirs;
}

Text JoinPath(const Text& dir, const Text& name) {
    if (dir.IsEmpty()) return name;
    const char last = dir[dir.Length() - 1];
    if (last == '/' || last == '\\') return dir + name;
    return dir + "/" + name;
}

// Opens name in dir, else in the host's "Executable" directory; the path
// opened goes to opened.
template <class F>
bool OpenInDirOrExecutable(std::unique_ptr<F>& file, const Text& dir, const Text& name, Text& opened) {
    const Text first = JoinPath(dir, name);
    const Text second = BuildFilePath("Executable") + name;
    for (const Text& path : {first, second}) {
        if constexpr (std::is_same_v<F, BinaryFile>)
            file.reset(new F(TheEmptyText, path));
        else
            file.reset(new F(path));
        if (file->Open(0)) {
            opened = path;
            return true;
        }
    }
    file.reset();
    return false;
}

// An id read from a float of the older format; -32767 for a value that is
// not a number within range.
long TruncatedId(float f) {
    if (!std::isfinite(f) || f < -2147483648.0f || f >= 2147483648.0f) return -32767;
    return static_cast<long>(f);
}

}  // namespace

IPDBManager::IPDBManager(ComponentManager* cm) : m_cm(cm) {}

IPDBManager::~IPDBManager() = default;

void IPDBManager::Error(Errors code) {
    static const char* const kKeys[] = {"QnRdDataError", "QnRdDataMagic", "QnNoDataFile"};
    if (code < RdDataError || code > NoDataFile) return;
    ErrorMsg(kKeys[code], m_currentFile);
}

// ---------------------------------------------------------------------------
// Directory list

Text IPDBManager::GetDirectories() {
    Text out;
    const auto& dirs = Directories();
    for (size_t i = 0; i < dirs.size(); ++i) {
        if (i > 0) out += ";";
        out += dirs[i];
    }
    return out;
}

void IPDBManager::SetDirectories(const Text& text) {
    auto& dirs = Directories();
    dirs.clear();
    int start = 0;
    for (;;) {
        const int semi = text.Find(';', start);
        if (semi < 0) {
            if (start < text.Length()) dirs.push_back(text.SubText(start));
            break;
        }
        dirs.push_back(text.SubText(start, semi - start));
        start = semi + 1;
    }
}

void IPDBManager::AddDirectory(const Text& dir, int index) {
    auto& dirs = Directories();
    if (index < 0 || index >= static_cast<int>(dirs.size()))
        dirs.push_back(dir);
    else
        dirs.insert(dirs.begin() + index, dir);
}

void IPDBManager::RemoveDirectory(int index) {
    auto& dirs = Directories();
    if (index >= 0 && index < static_cast<int>(dirs.size())) dirs.erase(dirs.begin() + index);
}

Text IPDBManager::GetDirectory(int index) {
    const auto& dirs = Directories();
    if (index < 0 || index >= static_cast<int>(dirs.size())) return Text();
    return dirs[static_cast<size_t>(index)];
}

int IPDBManager::GetNDirectories() {
    return static_cast<int>(Directories().size());
}

void IPDBManager::InitHierarchy() {
    auto& dirs = Directories();
    if (!dirs.empty()) return;
    dirs.push_back(Text("."));
    dirs.push_back(Text("."));
}

// ---------------------------------------------------------------------------
// Reading

int IPDBManager::NEstimationMethods() const {
    int n = 0;
    while (n < static_cast<int>(m_methods.size()) && m_methods[static_cast<size_t>(n)] != IPMethodNone) ++n;
    return n;
}

IPEstimationMethods IPDBManager::EstimationMethodAt(int n) const {
    if (n < 0 || n >= NEstimationMethods()) return IPMethodNone;
    return static_cast<IPEstimationMethods>(m_methods[static_cast<size_t>(n)]);
}

IPInfo* IPDBManager::Get(IPInfo* set, long componentId) {
    if (!set) return nullptr;
    if (componentId == 0) return Get(set->GetName(), 0, nullptr);
    return Get(set->GetName(), componentId, set);
}

IPInfo* IPDBManager::Get(const Text& key, long componentId, IPInfo* target) {
    m_filter = componentId;
    m_key = key;
    InitHierarchy();
    if (GetNDirectories() == 0) return target;
    // Reading a component's pairs needs the set they go to.
    if (m_filter != 0 && !target) return nullptr;

    // The binary database of the first directory.
    std::unique_ptr<BinaryFile> db;
    Text opened;
    m_currentFile = JoinPath(GetDirectory(0), key + ".DAT");
    if (!OpenInDirOrExecutable(db, GetDirectory(0), key + ".DAT", opened)) {
        Error(NoDataFile);
        return nullptr;
    }
    m_currentFile = opened;
    if (!ReadHeader(*db)) {
        Error(NoDataFile);
        return nullptr;
    }

    // Records of the older format are read by the database's pattern, so they
    // can only go to a set laid out by it.
    bool patternFits = true;
    if (m_filter == 0) {
        if (!target) target = new IPInfo(m_cm);
        target->Setup(m_pattern, opened, key, m_bibliographyName);
        const int n = NEstimationMethods();
        target->SetupEstimationMethods(n, m_methods.data());
    } else if (target->GetPattern() != m_pattern) {
        patternFits = false;
        Error(RdDataError);
    }
    if (patternFits) ReadBinaryRecords(*db, target);
    db.reset();

    // User files of every further directory; later files overwrite earlier ones.
    const DromiModel* model = FindDromiModel(key);
    for (int d = 1; d < GetNDirectories(); ++d) {
        const Text dir = GetDirectory(d);
        if (model && patternFits) {
            std::unique_ptr<BinaryFile> old;
            if (OpenInDirOrExecutable(old, dir, Text(model->stem) + ".dat", opened)) {
                m_currentFile = opened;
                ReadOlderFormat(*old, target, model->skipA, model->skipB);
            }
        }
        std::unique_ptr<QnTokenFile> text;
        if (OpenInDirOrExecutable(text, dir, key + "u.txt", opened)) {
            m_currentFile = opened;
            ReadUserText(*text, target);
        }
    }
    return target;
}

bool IPDBManager::ReadHeader(BinaryFile& file) {
    uint32_t magic = 0;
    if (!file.ReadUInt(magic)) {
        Error(RdDataError);
        return false;
    }
    if (magic != kMagic) {
        Error(RdDataMagic);
        return false;
    }
    int16_t version = 0;
    int32_t value = 0;
    std::string headerText(kHeaderTextSize, '\0');
    Text bibliographyName, pattern;
    std::vector<unsigned char> methods;
    bool ok = file.ReadShort(version) && file.ReadInt(value) &&
              file.ReadBytes(&headerText[0], kHeaderTextSize) && file.ReadText(bibliographyName) &&
              file.ReadText(pattern);
    if (ok && version >= 1) {
        uint8_t n = 0;
        ok = file.ReadByte(n);
        if (ok) {
            methods.resize(n);
            ok = file.Read(methods.data(), n);
            methods.push_back(IPMethodNone);
        }
    }
    if (!ok) {
        Error(RdDataError);
        return false;
    }
    m_headerVersion = version;
    m_headerValue = value;
    m_headerText = headerText;
    m_bibliographyName = bibliographyName;
    m_pattern = pattern;
    m_methods.swap(methods);
    m_m = 0;
    for (int p = 0; p < pattern.Length(); ++p)
        if (pattern[p] == '1' || pattern[p] == 's' || pattern[p] == '-') ++m_m;
    return true;
}

bool IPDBManager::Locate(long id1, long id2, int& i, int& j) const {
    if (m_filter != 0 && m_filter != id1 && m_filter != id2) return false;
    i = plat::IPComponentIndex(m_cm, id1);
    j = plat::IPComponentIndex(m_cm, id2);
    return i >= 0 && j >= 0;
}

void IPDBManager::ReadBinaryRecords(BinaryFile& file, IPInfo* target) {
    const uint32_t nValues = static_cast<uint32_t>(m_pattern.Length());
    std::vector<double> values(nValues);
    int32_t id1 = 0, id2 = 0;
    int64_t nRecords = 0;
    // The header value is the number of records: a file cut exactly after a
    // group marker looks like a complete one, and only the count tells.
    auto finish = [&]() {
        if (m_headerValue > 0 && nRecords != m_headerValue) Error(RdDataError);
    };
    if (!file.ReadInt(id1)) {
        Error(RdDataError);
        return;
    }
    // A database without records holds the end marker alone.
    if (id1 == kGroupMarker && file.AtEnd()) return finish();
    for (;;) {
        if (!file.ReadInt(id2)) {
            Error(RdDataError);
            return;
        }
        bool ended = false;
        while (id2 == kGroupMarker) {
            if (file.AtEnd()) {
                ended = true;
                break;
            }
            if (!file.ReadInt(id1) || !file.ReadInt(id2)) {
                Error(RdDataError);
                return;
            }
        }
        if (ended) return finish();
        uint8_t method = 0;
        if (!file.ReadByte(method) || !file.Read(values.data(), nValues)) {
            Error(RdDataError);
            return;
        }
        ++nRecords;
        int i = 0, j = 0;
        if (Locate(id1, id2, i, j))
            target->SetVectorFromDB(i, j, values.data(), static_cast<IPEstimationMethods>(method));
    }
}

void IPDBManager::ReadOlderFormat(BinaryFile& file, IPInfo* target, int skipA, int skipB) {
    int32_t version = 0;
    if (!file.ReadInt(version)) {
        Error(RdDataError);
        return;
    }
    if (version < kDromiVersionLow || version > kDromiVersionHigh) {
        ErrorMsg("QnUserIPDBReadVersionError", static_cast<int>(version));
        return;
    }
    const uint32_t nValues = static_cast<uint32_t>(m_pattern.Length());
    std::vector<float> floats(nValues);
    std::vector<double> values(nValues);
    float skipped = 0.0f;
    auto skip = [&](int n) {
        for (int s = 0; s < n; ++s)
            if (!file.ReadFloat(skipped)) return false;
        return true;
    };

    int16_t number1 = 0;
    if (!file.ReadShort(number1)) {
        // A file without groups is an empty database.
        if (!file.AtEnd()) Error(RdDataError);
        return;
    }
    if (!skip(skipA)) {
        Error(RdDataError);
        return;
    }
    // The format holds no count, but its layout shows where it ends: a group
    // per component in increasing order, each with a record for every other
    // component. A file whose last group is not that of the highest component
    // number seen was cut at a group boundary.
    float highest = number1;
    for (;;) {
        float number2 = 0.0f;
        if (!file.ReadFloat(number2)) {
            Error(RdDataError);
            return;
        }
        while (number2 == static_cast<float>(kGroupMarker)) {
            if (file.AtEnd()) {
                if (static_cast<float>(number1) < highest) Error(RdDataError);
                return;
            }
            if (!file.ReadShort(number1) || !skip(skipA) || !file.ReadFloat(number2)) {
                Error(RdDataError);
                return;
            }
        }
        bool ok = skip(skipB);
        for (uint32_t v = 0; ok && v < nValues; ++v) ok = file.ReadFloat(floats[v]);
        if (!ok) {
            Error(RdDataError);
            return;
        }
        for (uint32_t v = 0; v < nValues; ++v) values[v] = floats[v];
        if (number1 > highest) highest = number1;
        if (number2 > highest) highest = number2;
        int i = 0, j = 0;
        if (Locate(number1, TruncatedId(number2), i, j))
            target->SetVectorFromDB(i, j, values.data(), IPMethodUserSpecified);
    }
}

void IPDBManager::ReadUserText(QnTokenFile& file, IPInfo* target) {
    Tokenizer& tokens = file.Tokens();
    const Token word = tokens.Next();
    if (word.kind != Token::Word || word.text != kUserFileWord) return;

    auto readInt = [&](int64_t& v) {
        const Token t = tokens.Next();
        if (t.kind != Token::Number || !t.isInteger) return false;
        v = t.ival;
        return true;
    };
    for (;;) {
        // A block: version, record count, records. The file may end here.
        const Token versionToken = tokens.Next();
        if (versionToken.kind == Token::EndOfFile) return;
        if (versionToken.kind != Token::Number || !versionToken.isInteger) {
            Error(RdDataError);
            return;
        }
        if (versionToken.ival != 1 && versionToken.ival != 2) {
            ErrorMsg("QnUserIPDBReadVersionError", static_cast<int>(versionToken.ival));
            return;
        }
        file.SetExactReals(versionToken.ival == 2);
        int64_t count = 0;
        if (!readInt(count) || count < 0) {
            Error(RdDataError);
            return;
        }
        for (int64_t r = 0; r < count; ++r) {
            int64_t id1 = 0, id2 = 0, k = 0, status = 0;
            double first = 0.0, second = 0.0;
            if (!readInt(id1) || !readInt(id2) || !readInt(k) || !readInt(status) || status < 0 ||
                status > 255 || !file.ReadReal(first) || !file.ReadReal(second)) {
                Error(RdDataError);
                return;
            }
            int i = 0, j = 0;
            if (k < 0 || k >= target->GetVectorLength() ||
                !Locate(static_cast<long>(id1), static_cast<long>(id2), i, j))
                continue;
            const auto method = static_cast<IPEstimationMethods>(status);
            target->PutKij(i, j, static_cast<int>(k), first, method);
            target->PutKij(j, i, static_cast<int>(k), second, method);
        }
    }
}

// ---------------------------------------------------------------------------
// Store and recall

bool IPDBManager::StoreClassData(BinaryFile& file) const {
    return file.WriteUInt(1);
}

bool IPDBManager::RecallClassData(BinaryFile& file) {
    uint32_t version = 0;
    return file.ReadUInt(version);
}
