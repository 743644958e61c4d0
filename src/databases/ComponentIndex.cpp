/*
 * Makes a foreign component databank searchable by name and synonym and loads single records from
 * it as components. ReadOrBuild takes the entries from the index file, or has Build scan the data
 * file and write a new index. MakeForeignComponent then finds an entry, seeks to its stored
 * position and has a record object parse and convert the data. The derived classes supply the
 * magic number, the record object and the header skip; some of these come from hooks, which must
 * be set before the index that needs them is read.
 */
#include "databases/ComponentIndex.h"

#include <array>

#include "components/ComponentInfo.h"
#include "databases/APIComponentInfo.h"
#include "databases/DDBComponentInfo.h"
#include "databases/DipprReader.h"
#include "databases/UDromiComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"

namespace {

constexpr int32_t kIndexVersion = 1;
// Every this many records the build shows the record it indexes.
constexpr int kStatusEvery = 8;
constexpr int kStatusLine = 2;

// Keeps the bit pattern of a magic number whose literal may be too large for a signed 32-bit
// value, so that it can be compared with what ReadInt delivers. For example, 0xffff8001 becomes
// -32767.
int32_t AsInt32(uint32_t magic) {
    return static_cast<int32_t>(magic);
}

// The path of an existing databank file: the name itself, else the name in
// the host's "Executable" directory (names match without regard to case).
// Empty when neither exists.
std::string LocateDatabankFile(const Text& name) {
    // An empty name has to stop here: joined to the "Executable" directory below, it would make
    // the lookup ask for the directory itself.
    if (name.IsEmpty()) return std::string();
    std::string path = plat::ResolveExisting(plat::NativePath(name.str()));
    if (!path.empty()) return path;
    const Text exe = BuildFilePath("Executable");
    if (exe.IsEmpty()) return std::string();
    return plat::ResolveExisting(plat::NativePath(exe.str() + name.str()));
}

// Where a new index file goes: a name with a directory as given, a bare name
// in the "Executable" directory, where the library keeps the files it writes.
Text IndexCreatePath(const Text& name) {
    const std::string native = plat::NativePath(name.str());
    if (native.find('/') != std::string::npos) return Text(native);
    const Text exe = BuildFilePath("Executable");
    return exe.IsEmpty() ? Text(native) : exe + Text(native);
}

// The name of a databank kind in messages.
const char* DatabankName(int type) {
    switch (type) {
        case ForeignDBAPI:
            return "API databank";
        case ForeignDBDIPPR:
            return "DIPPR databank";
        case ForeignDBPPDS:
            return "PPDS databank";
        case ForeignDBDDB:
            return "DDB databank";
        case ForeignDBUDromi:
            return "user databank of the older simulator";
        case ForeignDBPPDSDROMI:
            return "PPDS databank converter";
        default:
            return "databank";
    }
}

// The table is a static inside the function, so it exists whenever it is first asked for, even
// from another file's static initializer. Databank kinds 1 to 6 index it directly, hence seven
// slots.
std::array<plat::ForeignDBHooks, 7>& Hooks() {
    static std::array<plat::ForeignDBHooks, 7> hooks{};
    return hooks;
}

// Serves kinds without a built-in record class. Callers must treat null as a stop and need no
// message of their own, since it has been reported here.
ForeignComponent* HookedRecord(int type) {
    if (auto make = Hooks()[static_cast<size_t>(type)].newRecord) return make();
    ErrorMsg("NotYetAvailable", DatabankName(type));
    return nullptr;
}

// Skips bytes up to and including the first line feed.
bool SkipTextLine(BinaryFile& data) {
    char c = 0;
    while (data.ReadByte(c))
        if (c == '\n') return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// ComponentIndex

ComponentIndex::ComponentIndex(const Text& files) {
    // The defaults come from the same text, so no field falls back here.
    SplitFileNames(files, m_defaultDataFile, m_defaultExtraFile, m_defaultIndexFile);
    m_dataFile = m_defaultDataFile;
    m_extraFile = m_defaultExtraFile;
    m_indexFile = m_defaultIndexFile;
}

ComponentIndex::~ComponentIndex() {
    m_items.DeleteAll();
}

// Splits at the first two semicolons and gives each empty or missing field its default. On the
// PPDS index, "new.dat;;new.idx" yields new.dat, the default fmpbank.dat and new.idx, so an empty
// field does not switch off a default extra file. A third semicolon ends the reading and the rest
// is ignored.
void ComponentIndex::SplitFileNames(const Text& files, Text& data, Text& extra, Text& index) const {
    Text fields[3];
    int field = 0;
    for (int i = 0; i < files.Length() && field < 3; ++i) {
        if (files[i] == ';')
            ++field;
        else
            fields[field] += files[i];
    }
    data = fields[0].IsEmpty() ? m_defaultDataFile : fields[0];
    extra = fields[1].IsEmpty() ? m_defaultExtraFile : fields[1];
    index = fields[2].IsEmpty() ? m_defaultIndexFile : fields[2];
}

void ComponentIndex::ChangeFileNames(const Text& files) {
    if (files == GetFileNames()) return;
    SplitFileNames(files, m_dataFile, m_extraFile, m_indexFile);
}

Text ComponentIndex::GetFileNames() const {
    return m_dataFile + ";" + m_extraFile + ";" + m_indexFile;
}

const ComponentIndexItem* ComponentIndex::Find(const Text& key) const {
    // A linear search with exact comparison. Build adds records in file order and a main name
    // before its synonyms, so among duplicate keys the entry from the earliest record wins.
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items[i]->key == key) return m_items[i];
    return nullptr;
}

std::unique_ptr<BinaryFile> ComponentIndex::OpenDatabankFile(const Text& name) {
    const std::string path = LocateDatabankFile(name);
    if (path.empty()) return nullptr;
    auto file = std::make_unique<BinaryFile>(Text(), Text(path));
    if (!file->Open(0)) return nullptr;
    return file;
}

bool ComponentIndex::ReadOrBuild() {
    m_items.DeleteAll();
    std::unique_ptr<BinaryFile> file = OpenDatabankFile(m_indexFile);
    if (!file) return Build();

    int32_t magic = 0, version = 0, time = 0;
    if (!file->ReadInt(magic) || magic != Magic()) {
        ErrorMsg("ErrorReadingIndexFile");
        return false;
    }
    if (!file->ReadInt(version) || !file->ReadInt(time)) {
        ErrorMsg("ErrorReadingIndexFile");
        return false;
    }
    // A data file changed after the index was written (or one that is gone)
    // makes the index stale.
    int64_t dataTime = 0x7FFFFFFF;
    const std::string dataPath = LocateDatabankFile(m_dataFile);
    // If the time cannot be read, the largest 32-bit value is put back so that the comparison
    // below calls for a rebuild. Equal times count as current: with an index stamped 1000, a data
    // file at 1000 is accepted and one at 1001 causes a rebuild.
    if (!dataPath.empty() && !plat::FileTime(dataPath, dataTime)) dataTime = 0x7FFFFFFF;
    if (dataTime > time) {
        file->Close();
        if (Build()) return true;
        ErrorMsg("ErrorReadingIndexFile");
        return false;
    }
    if (!ReadEntries(*file)) {
        ErrorMsg("ErrorReadingIndexFile");
        return false;
    }
    return true;
}

// Reads the fields in the order WriteIndexFile writes them, so a change to one needs the same
// change in the other. An entry joins the list only after all its fields were read.
bool ComponentIndex::ReadEntries(BinaryFile& file) {
    int32_t count = 0;
    if (!file.ReadInt(count) || count < 0) return false;
    for (int32_t n = 0; n < count; ++n) {
        auto item = std::make_unique<ComponentIndexItem>();
        uint8_t flag = 0;
        if (!file.ReadText(item->key) || !file.ReadText(item->recordNumber) ||
            !file.ReadText(item->secondKey) || !file.ReadInt(item->position) ||
            !file.ReadShort(item->family) || !file.ReadByte(flag))
            return false;
        item->mainName = flag;
        m_items += item.release();
    }
    return true;
}

// Scans record by record until Parse reports the end of the file, then writes the index. Entries
// are appended without clearing the list, so the caller must have emptied it, as ReadOrBuild does.
bool ComponentIndex::Build() {
    std::unique_ptr<BinaryFile> data = OpenDatabankFile(m_dataFile);
    if (!data) {
        ErrorMsg("CantOpenForeignDB", m_dataFile);
        return false;
    }
    if (!SkipHeader(*data)) return false;

    bool eof = false;
    bool scanFailed = false;
    SignalBusy(true);
    for (int records = 0;; ++records) {
        std::unique_ptr<ForeignComponent> record(NewRecord());
        if (!record) {
            scanFailed = true;
            break;
        }
        // Taken before Parse moves on, so it is the offset of the record's start in the whole
        // file, header included. MakeForeignComponent seeks straight to it and needs no
        // SkipHeader.
        const int32_t position = data->CurOffset();
        eof = false;
        // Parse returns false both at the end of the data and on a bad record; only eof tells them
        // apart. With eof set the scan counts as complete, otherwise the failure keeps the index
        // from being written.
        if (!record->Parse(eof, *data)) {
            if (!eof) {
                ErrorMsg("ForeignDBRecordError", m_dataFile, position);
                scanFailed = true;
            }
            break;
        }
        if (!m_extraFile.IsEmpty()) {
            // Opened again for every record, so ReadExtra starts on a freshly opened file and not
            // where the previous record left off.
            std::unique_ptr<BinaryFile> extra = OpenDatabankFile(m_extraFile);
            if (!extra) {
                ErrorMsg("CANTOPEN", m_extraFile);
                scanFailed = true;
                break;
            }
            if (!record->ReadExtra(*extra, 1)) {
                ErrorMsg("ForeignDBRecordError", m_extraFile, position);
                scanFailed = true;
                break;
            }
        }
        const int count = record->NumberOfSynonyms();
        // Index -1 stands for the main name. A record with two synonyms runs through -1, 0 and 1
        // and adds three entries that share position, number and second key; only the first has
        // mainName 1.
        for (int k = -1; k < count; ++k) {
            const Text key = k < 0 ? record->Name() : record->Synonym(k);
            auto* item = new ComponentIndexItem;
            item->key = key;
            item->recordNumber = record->RecordNumber();
            item->secondKey = record->SecondKey();
            item->position = position;
            item->family = static_cast<int16_t>(record->Family());
            item->mainName = k < 0 ? 1 : 0;
            m_items += item;
        }
        if (records % kStatusEvery == 0)
            UserStatusReport(Text::Format("Indexing Component -- %s", record->Name()), kStatusLine);
    }
    // Reached on failure too, because the loop leaves by break and not by return, so the busy
    // signal is switched off in every case.
    UserStatusClear(kStatusLine);
    SignalBusy(false);

    // An index of a scan that stopped early would be taken as complete next
    // time: only a scan that reached the end of the data file is written.
    if (scanFailed) return false;
    return WriteIndexFile();
}

bool ComponentIndex::WriteIndexFile() {
    const Text path = IndexCreatePath(m_indexFile);
    BinaryFile file(Text(), path);
    if (!file.Create()) {
        ErrorMsg("CantCreate", m_indexFile);
        return false;
    }
    int64_t created = 0;
    // The stamp comes from the same function that reads the data file's time, so the two can be
    // compared. If it cannot be read, 0 is stored, and ReadOrBuild will then find the data file
    // newer and rebuild.
    if (!plat::FileTime(file.FullPath().str(), created)) created = 0;
    bool ok = file.WriteInt(Magic()) && file.WriteInt(kIndexVersion) &&
              file.WriteInt(static_cast<int32_t>(created)) && file.WriteInt(m_items.Count());
    for (int i = 0; ok && i < m_items.Count(); ++i) {
        const ComponentIndexItem* item = m_items[i];
        ok = file.WriteText(item->key) && file.WriteText(item->recordNumber) &&
             file.WriteText(item->secondKey) && file.WriteInt(item->position) &&
             file.WriteShort(item->family) && file.WriteByte(item->mainName);
    }
    // Close stands first in the expression so that it runs even after a failed write; its own
    // failure counts as a write error as well.
    ok = file.Close() && ok;
    if (!ok) {
        ErrorMsg("IndexWriteError", m_indexFile);
        return false;
    }
    return true;
}

ComponentInfo* ComponentIndex::MakeForeignComponent(const Text& key) {
    if (!IsLoaded() && !ReadOrBuild()) return nullptr;
    const ComponentIndexItem* item = Find(key);
    return item ? MakeForeignComponent(*item) : nullptr;
}

ComponentInfo* ComponentIndex::MakeForeignComponent(const ComponentIndexItem& item) {
    std::unique_ptr<ForeignComponent> record(NewRecord());
    if (!record) return nullptr;
    std::unique_ptr<BinaryFile> data = OpenDatabankFile(m_dataFile);
    if (!data) {
        ErrorMsg("CANTOPEN", m_dataFile);
        return nullptr;
    }
    if (!data->SeekTo(item.position)) {
        ErrorMsg("SEEK", item.position, m_dataFile);
        return nullptr;
    }
    bool eof = false;
    // The eof flag is not consulted here: the entry promises a record at this position, so
    // reaching the end is an error too.
    if (!record->Parse(eof, *data)) {
        ErrorMsg("ForeignDBRecordError", m_dataFile, item.position);
        return nullptr;
    }
    if (!m_extraFile.IsEmpty()) {
        std::unique_ptr<BinaryFile> extra = OpenDatabankFile(m_extraFile);
        if (!extra) {
            ErrorMsg("CANTOPEN", m_extraFile);
            return nullptr;
        }
        if (!record->ReadExtra(*extra, 0)) {
            ErrorMsg("ForeignDBRecordError", m_extraFile, item.position);
            return nullptr;
        }
    }
    ComponentInfo* component = record->Convert();
    if (component) plat::MarkForeignComponentEdited(component);
    return component;
}

// ---------------------------------------------------------------------------
// The six databanks

APIIndex::APIIndex() : ComponentIndex("apicmp.dat;;apicmp.idx") {}
int32_t APIIndex::Magic() const {
    return AsInt32(0x3276bac4u);
}
ForeignComponent* APIIndex::NewRecord() {
    if (auto make = Hooks()[ForeignDBAPI].newRecord) return make();
    return new APIComponentInfo;
}
bool APIIndex::SkipHeader(BinaryFile& data) {
    return SkipTextLine(data);
}

DIPPRIndex::DIPPRIndex() : ComponentIndex("source.dat;;source.idx") {}
int32_t DIPPRIndex::Magic() const {
    return AsInt32(0xd2b5a9c3u);
}
ForeignComponent* DIPPRIndex::NewRecord() {
    return new DIPPRComponentInfo;
}
bool DIPPRIndex::SkipHeader(BinaryFile&) {
    return true;
}

PPDSIndex::PPDSIndex() : ComponentIndex("fpcbank.dat;fmpbank.dat;fpcbank.idx") {}
int32_t PPDSIndex::Magic() const {
    return AsInt32(0xa349fd37u);
}
ForeignComponent* PPDSIndex::NewRecord() {
    return HookedRecord(ForeignDBPPDS);
}
bool PPDSIndex::SkipHeader(BinaryFile& data) {
    if (auto skip = Hooks()[ForeignDBPPDS].skipHeader) return skip(data);
    ErrorMsg("NotYetAvailable", DatabankName(ForeignDBPPDS));
    return false;
}

DDBIndex::DDBIndex() : ComponentIndex("ddbcmp.dat;;ddbcmp.idx") {}
int32_t DDBIndex::Magic() const {
    return AsInt32(0xd2f53cc3u);
}
ForeignComponent* DDBIndex::NewRecord() {
    if (auto make = Hooks()[ForeignDBDDB].newRecord) return make();
    return new DDBComponentInfo;
}
bool DDBIndex::SkipHeader(BinaryFile& data) {
    return SkipTextLine(data);
}

UDromiIndex::UDromiIndex() : ComponentIndex("pureuser.dat;pureuser.idx;dromicmp.idx") {}
int32_t UDromiIndex::Magic() const {
    return AsInt32(0xe3adcac1u);
}
ForeignComponent* UDromiIndex::NewRecord() {
    if (auto make = Hooks()[ForeignDBUDromi].newRecord) return make();
    return new UDromiComponentInfo;
}
bool UDromiIndex::SkipHeader(BinaryFile& data) {
    int32_t header = 0;
    return data.ReadInt(header);
}

PPDSDROMIIndex::PPDSDROMIIndex() : ComponentIndex("ppds.dat;;ppds.idx") {}
int32_t PPDSDROMIIndex::Magic() const {
    return AsInt32(0xffff8001u);
}
// Build would stop at this null, but ReadOrBuild is overridden below and does not go through
// Build.
ForeignComponent* PPDSDROMIIndex::NewRecord() {
    return nullptr;
}
bool PPDSDROMIIndex::SkipHeader(BinaryFile&) {
    return true;
}
bool PPDSDROMIIndex::ReadOrBuild() {
    Items().DeleteAll();
    if (auto convert = Hooks()[ForeignDBPPDSDROMI].readOrBuild) return convert(*this);
    ErrorMsg("NotYetAvailable", DatabankName(ForeignDBPPDSDROMI));
    return false;
}

namespace plat {

// Each object is a static inside its own case, made when its kind is first asked for and kept
// until the process ends. Callers get the same pointer every time and must not delete it.
ComponentIndex* ForeignDBIndex(int type) {
    switch (type) {
        case ForeignDBAPI: {
            static APIIndex index;
            return &index;
        }
        case ForeignDBDIPPR: {
            static DIPPRIndex index;
            return &index;
        }
        case ForeignDBPPDS: {
            static PPDSIndex index;
            return &index;
        }
        case ForeignDBDDB: {
            static DDBIndex index;
            return &index;
        }
        case ForeignDBUDromi: {
            static UDromiIndex index;
            return &index;
        }
        case ForeignDBPPDSDROMI: {
            static PPDSDROMIIndex index;
            return &index;
        }
        default:
            return nullptr;
    }
}

void SetForeignDBHooks(int type, const ForeignDBHooks& hooks) {
    // Replaces the whole set of the kind. To change one part, take the present set from
    // GetForeignDBHooks, change it and pass it back. Kinds outside the range are ignored.
    if (type >= ForeignDBAPI && type <= ForeignDBPPDSDROMI) Hooks()[static_cast<size_t>(type)] = hooks;
}

ForeignDBHooks GetForeignDBHooks(int type) {
    if (type >= ForeignDBAPI && type <= ForeignDBPPDSDROMI) return Hooks()[static_cast<size_t>(type)];
    return ForeignDBHooks{};
}

}  // namespace plat
