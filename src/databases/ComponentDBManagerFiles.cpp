// The database side of the component database manager: the hierarchy of
// database files, the kinds of file, the name lists of binary and ASCII
// databases, the quick index "FastComp.idx" and the reading of one record.
#include <set>

#include "components/ComponentStore.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/QnTokenFile.h"
#include "nexum/BinaryFile.h"
#include "nexum/FileName.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"

namespace {

constexpr uint32_t kOffsetMask = CompName::kOffsetMask;
constexpr int kDatabaseShift = CompName::kFileShift;
constexpr uint32_t kMainNameBit = CompName::kMainNameBit;
constexpr uint32_t kAsciiBit = CompName::kAsciiDBBit;
// The quick index keeps at most 16 databases apart (4 bits of the location word).
constexpr int kMaxDatabases = 16;
// While the quick index is read, the status line shows the count every this many entries.
constexpr int kQuickIndexEntryStep = 256;

enum class FileKind { Missing, Binary, Ascii, Bad };

const Text& QuickIndexName() {
    static const Text name("FastComp.idx");
    return name;
}

FileKind KindOf(const Text& path) {
    BinaryFile f(Text(), path);
    if (!f.Open(0)) return FileKind::Missing;
    unsigned char head[4] = {0, 0, 0, 0};
    if (!f.ReadBytes(head, 4)) return FileKind::Bad;
    const int32_t magic = static_cast<int32_t>(head[0] | (head[1] << 8) | (head[2] << 16) |
                                               (static_cast<uint32_t>(head[3]) << 24));
    if (magic == ComponentDBManager::kDataMagic) return FileKind::Binary;
    if (head[0] == 'C' && head[1] == 'O' && head[2] == 'M' && head[3] == 'P') return FileKind::Ascii;
    return FileKind::Bad;
}

// "comp.dat" gives "comp.idx".
Text IndexFileName(const Text& dataFile) {
    const int n = dataFile.Length();
    return (n >= 3 ? dataFile.SubText(0, n - 3) : Text()) + "idx";
}

}  // namespace

// ---------------------------------------------------------------------------
// Hierarchy

HierarchyInfoList& ComponentDBManager::Hierarchy() {
    static HierarchyInfoList hierarchy(true);
    return hierarchy;
}

void ComponentDBManager::SetHierarchy(const Text& list) {
    HierarchyInfoList& h = Hierarchy();
    h.ClearHierarchy();
    const std::string& s = list.str();
    size_t start = 0;
    while (start < s.size()) {
        const size_t semi = s.find(';', start);
        const size_t end = semi == std::string::npos ? s.size() : semi;
        auto* entry = new HierarchyInfo;
        entry->fileName = Text(s.substr(start, end - start));
        h += entry;
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

Text ComponentDBManager::GetHierarchy() {
    Text out;
    const HierarchyInfoList& h = Hierarchy();
    for (int i = 0; i < h.Count(); ++i) {
        if (i > 0) out += ";";
        out += h[i]->fileName;
    }
    return out;
}

void ComponentDBManager::AddToHierarchy(const Text& file) {
    auto* entry = new HierarchyInfo;
    entry->fileName = file;
    Hierarchy() += entry;
}

Text ComponentDBManager::FindFile(const Text& name) {
    if (name.IsEmpty()) return name;
    if (FileName(name).ExistsOnDisk()) return name;
    const Text inExe = BuildFilePath("Executable") + name;
    return FileName(inExe).ExistsOnDisk() ? inExe : name;
}

int32_t ComponentDBManager::MeasureTime(const Text& name) {
    if (name.IsEmpty()) return 0;
    GenericFile f(Text(), FindFile(name));
    const int32_t t = f.LastTimeModified();
    return t == 0x7FFFFFFF ? 0 : t;
}

// ---------------------------------------------------------------------------
// Name list

CompNameList* ComponentDBManager::GetAllComponentNames() {
    if (m_names.Count() == 0) {
        SignalBusy(true);
        UserStatusReport(Text("Reading Component Database ..."), 2);
        RegenerateAllComponentNames();
        UserStatusClear(2);
        SignalBusy(false);
    }
    return &m_names;
}

void ComponentDBManager::RegenerateAllComponentNames() {
    HierarchyInfoList& h = Hierarchy();
    if (h.Count() == 0) {
        AddToHierarchy(Text("comp.dat"));
        AddToHierarchy(Text("compuser.txt"));
    }
    if (ReadQuickIndex()) return;
    m_damagedIndex = false;
    for (int i = 0; i < h.Count() && i < kMaxDatabases; ++i) {
        const Text& name = h[i]->fileName;
        const Text path = FindFile(name);
        switch (KindOf(path)) {
            case FileKind::Binary:
                ProcessBinaryCompDB(i);
                break;
            case FileKind::Ascii:
                GetAllCompNameInfoFromAsciiDB(i, path);
                break;
            case FileKind::Bad:
                ErrorMsg("QnBadDBFormat", name);
                break;
            case FileKind::Missing:
                break;
        }
    }
    // With the property framework bound, its compounds join the list too.
    if (m_COMCollection) ProcessByCOMCalvex(m_COMCollection, m_names);
    m_names.Sort();
    // A damaged database index is not cached: the next start reads (and
    // reports) it again instead of trusting what was read of it.
    if (!m_damagedIndex) WriteQuickIndex();
}

void ComponentDBManager::ProcessBinaryCompDB(int index) {
    const Text& dataName = Hierarchy()[index]->fileName;
    BinaryFile data(Text(), FindFile(dataName));
    if (!data.Open(0)) {
        Error(FileNotOpened);
        return;
    }
    BinaryFile idx(Text(), FindFile(IndexFileName(dataName)));
    int32_t magic = 0;
    if (!idx.Open(0) || !idx.ReadInt(magic) || magic != kIndexMagic) {
        Error(BadIndexFile);
        return;
    }
    if (!data.ReadInt(magic) || magic != kDataMagic) {
        Error(BadDataFile);
        return;
    }
    std::set<long> known;
    for (int k = 0; k < m_names.Count(); ++k) known.insert(m_names[k]->GetId());
    // The header holds the number of entries: an index cut short, or longer
    // than it says, is damaged, and so is one whose entry points at a record
    // of another id. What the index gives is checked, not trusted.
    int32_t count = 0;
    if (!idx.ReadInt(count) || count < 0 || !idx.SeekTo(kIndexEntriesStart)) {
        Error(BadIndexFile);
        m_damagedIndex = true;
        return;
    }
    for (int32_t e = 0; e < count; ++e) {
        int32_t id = 0, position = 0, unused = 0;
        if (!idx.ReadInt(id) || !idx.ReadInt(position) || !idx.ReadInt(unused)) {
            Error(IndexFieldUnreadable);
            m_damagedIndex = true;
            return;
        }
        if (known.count(id)) continue;
        known.insert(id);
        const int before = m_names.Count();
        int32_t recordId = id;
        if (!data.SeekTo(position) || !plat::RecallComponentNames(data, id, m_names, &recordId)) {
            m_damagedIndex = true;
            continue;
        }
        if (recordId != id) {
            Error(RecordIdMismatch);
            m_damagedIndex = true;
            continue;
        }
        for (int k = before; k < m_names.Count(); ++k) m_names[k]->SetOffset(position, index);
    }
    if (!idx.AtEnd()) {
        Error(BadIndexFile);
        m_damagedIndex = true;
    }
}

CompName* ComponentDBManager::FindName(const Text& name) const {
    for (int k = 0; k < m_names.Count(); ++k)
        if (m_names[k]->GetName() == name) return m_names[k];
    return nullptr;
}

void ComponentDBManager::GetAllCompNameInfoFromAsciiDB(int index, const Text& path) {
    QnTokenFile file(path);
    if (!file.Open(false)) return;
    // The records are only indexed here: read as they stand, never completed.
    ComponentInfo record(nullptr, Text());
    record.SetPrivateRecord(true);
    for (;;) {
        const int32_t position = file.CurOffset();
        if (file.Tokens().Peek().kind == Token::EndOfFile) break;
        if (!plat::ReadComponentAscii(record, file, 1)) break;
        const long id = record.IdGet();
        for (int n = 0; n < record.NameGetNumber(); ++n) {
            const Text name = record.NameGet(n);
            CompName* old = FindName(name);
            if (old && old->GetId() == id) {
                // A later record of the same database replaces the earlier one.
                if (old->IsAsciiDB() && old->GetDBFileIndex() == index && old->GetOffset() != position) {
                    m_names -= old;
                    delete old;
                } else {
                    continue;
                }
            } else if (old) {
                ErrorMsg("QnCompNameAmbiguous", name, old->GetId(), id);
                continue;
            }
            uint32_t word = (static_cast<uint32_t>(position) & kOffsetMask) |
                            (static_cast<uint32_t>(index) << kDatabaseShift) | kAsciiBit;
            if (n == 0) word |= kMainNameBit;
            m_names += new CompName(name, record.FormulaGet(), id, record.FamilyGet(), word);
        }
    }
}

// ---------------------------------------------------------------------------
// Quick index

bool ComponentDBManager::ReadQuickIndex() {
    BinaryFile file(BuildFilePath("Executable"), QuickIndexName());
    if (!file.Open(0)) return false;
    int32_t magic = 0;
    uint32_t nFiles = 0;
    if (!file.ReadInt(magic) || magic != kQuickIndexMagic || !file.ReadUInt(nFiles)) return false;
    // The index serves exactly the files it was written for: a database
    // added to the hierarchy since must be read.
    const HierarchyInfoList& h = Hierarchy();
    if (nFiles != static_cast<uint32_t>(h.Count())) return false;
    for (uint32_t i = 0; i < nFiles; ++i) {
        Text name;
        int32_t time = 0;
        if (!file.ReadText(name) || !file.ReadInt(time)) return false;
        const HierarchyInfo* entry = h[static_cast<int>(i)];
        if (name != entry->fileName || time != MeasureTime(entry->fileName)) return false;
    }
    uint32_t n = 0;
    if (!file.ReadUInt(n)) return false;
    for (uint32_t k = 0; k < n; ++k) {
        auto entry = std::make_unique<CompName>();
        if (!entry->Recall(file)) {
            // A damaged index is read again from the databases.
            m_names.DeleteAll();
            return false;
        }
        m_names += entry.release();
        if ((k + 1) % kQuickIndexEntryStep == 0) UserStatusReport(FormattedText("ReadCompIdx", k + 1), 2);
    }
    UserStatusReport(FormattedText("ReadCompIdx", n), 2);
    return true;
}

void ComponentDBManager::WriteQuickIndex() {
    HierarchyInfoList& h = Hierarchy();
    for (int i = 0; i < h.Count(); ++i) h[i]->modificationTime = MeasureTime(h[i]->fileName);
    BinaryFile file(BuildFilePath("Executable"), QuickIndexName());
    if (!file.Create()) return;
    bool ok = file.WriteInt(kQuickIndexMagic) && file.WriteUInt(h.Count());
    for (int i = 0; ok && i < h.Count(); ++i)
        ok = file.WriteText(h[i]->fileName) && file.WriteInt(h[i]->modificationTime);
    ok = ok && file.WriteUInt(m_names.Count());
    for (int k = 0; ok && k < m_names.Count(); ++k) ok = m_names[k]->Store(file);
    file.Close();
    // A failed write leaves no report: the next start reads the databases again.
    if (!ok) FileName(file.FullPath()).DeleteOnDisk();
}

// ---------------------------------------------------------------------------
// One record

ComponentInfo* ComponentDBManager::Get(long id) {
    // The names say where the record lies; they are read first when needed
    // (which also gives an empty hierarchy its default databases).
    GetAllComponentNames();
    const HierarchyInfoList& h = Hierarchy();
    if (h.Count() == 0) return nullptr;
    for (int k = 0; k < m_names.Count(); ++k) {
        const CompName* entry = m_names[k];
        if (entry->GetId() != id) continue;
        const int db = entry->GetDBFileIndex();
        const int32_t position = static_cast<int32_t>(entry->GetOffset());
        const bool ascii = entry->IsAsciiDB() != 0;
        // Entries of components made in this process, and of the COM
        // framework, point at no record.
        if (db >= h.Count() || (!ascii && position < static_cast<int32_t>(sizeof kDataMagic))) continue;
        const Text& name = h[db]->fileName;
        const Text path = FindFile(name);
        auto component = std::make_unique<ComponentInfo>(this, name);
        component->SetToEmpty();
        bool read = false;
        if (ascii) {
            QnTokenFile file(path);
            if (!file.Open(false)) {
                Error(FileNotOpened);
                continue;
            }
            // The record is completed by whoever asked for it (GetAndFinish).
            read = file.SeekTo(position) && (file.Tokens().Attach(&file), true) &&
                   plat::ReadComponentAscii(*component, file, 1);
        } else {
            BinaryFile file(Text(), path);
            if (!file.Open(0)) {
                Error(FileNotOpened);
                continue;
            }
            read = file.SeekTo(position) && plat::RecallComponentRecord(*component, file);
        }
        if (!read) return nullptr;
        // The name list says where the record of this id lies; a record of
        // another id there means a damaged index, not a component to hand out.
        if (component->IdGet() != id) {
            Error(RecordIdMismatch);
            // The quick index may be what is wrong: the next start builds it anew.
            FileName(BuildFilePath("Executable") + QuickIndexName()).DeleteOnDisk();
            return nullptr;
        }
        component->AddNotificationReceiver(this);
        component->AddValidMessage(this, ComponentInfo::kChangeMessage);
        return component.release();
    }
    Error(UnknownId);
    return nullptr;
}
