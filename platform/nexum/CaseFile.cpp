#include "nexum/CaseFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "nexum/BinaryFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/Viewable.h"

namespace plat {

namespace {

const char kMagic[8] = {'N', 'X', 'C', 'A', 'S', 'E', '0', '1'};
constexpr uint32_t kMaxLevels = 64;

enum class Phase { Saving, Creating, Reading, Checking, FixingUp };
enum class FixState { Pending, Running, Done };

struct LevelChunk {
    Text typeName;
    int32_t offset = 0;    // where the level's chunk header starts
    bool damaged = false;  // its checksum does not match its bytes
    Text storedName;       // the name as the file holds it, when that was damaged
};

struct RecallEntry {
    uint32_t id = 0;
    Text typeName;
    uint32_t ownerId = 0;
    Text name;
    std::vector<LevelChunk> chunks;
    Viewable* obj = nullptr;
    FixState fix = FixState::Pending;
    bool caseOwned = false;  // owned by the document since its creation
    bool fixResult = true;
    bool dropped = false;  // not created, or a level of it not recalled
    // The entry of the owner that took this object as its own (CaseFile::Held).
    size_t heldBy = static_cast<size_t>(-1);
};

// The case being written or read. It watches every recalled object, so an
// object deleted during recall is never reached through the table again.
class CaseContext : public ViewableDeathPostee {
public:
    Phase phase = Phase::Saving;
    Document* doc = nullptr;
    std::map<const Viewable*, uint32_t> ids;  // saving: id of each stored object
    std::vector<RecallEntry> entries;         // recall: the object table
    std::map<uint32_t, size_t> byId;
    std::map<const Viewable*, size_t> byObject;
    // recall: the entry and level being read, for the messages of readers
    // and references
    size_t current = static_cast<size_t>(-1);
    Text currentLevel;
    int64_t currentOffset = 0;  // where the current level's chunk starts
    Text path;

    void DisconnectDeadObject(Viewable* dead) override {
        auto it = byObject.find(dead);
        if (it == byObject.end()) return;
        entries[it->second].obj = nullptr;
        byObject.erase(it);
    }
};

CaseContext*& ActiveContext() {
    static CaseContext* ctx = nullptr;
    return ctx;
}

// Makes a context the active one for its lifetime.
class ActiveScope {
public:
    explicit ActiveScope(CaseContext& ctx) { ActiveContext() = &ctx; }
    ~ActiveScope() { ActiveContext() = nullptr; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;
};

std::string TypeNameOf(const Viewable* v) {
    return v && v->TypeInfo() ? v->TypeInfo()->TypeName().str() : std::string();
}

void LogError(const char* key, LogArgs args, const std::string& sourceType = std::string(),
              const std::string& sourceName = std::string()) {
    const std::string text = SafeFormat(FindString(key).c_str(), args);
    LogMessage(LogKind::Error, key, std::move(args), text, sourceType, sourceName);
}

// A damaged record: "CaseFileDamaged" with the file, the byte, the level's
// type, the object's type and its name, in words that name the record.
void LogRecordDamaged(const Text& path, int64_t offset, const Text& level, const Text& type, const Text& name) {
    LogArgs args = MakeArgs(path, offset, level, type, name);
    const std::string text = SafeFormat(FindString("CaseRecordDamaged").c_str(), args);
    LogMessage(LogKind::Error, "CaseFileDamaged", std::move(args), text, type.str(), name.str());
}

void MarkCurrentDropped(CaseContext* ctx) {
    if (ctx && ctx->phase == Phase::Reading && ctx->current < ctx->entries.size())
        ctx->entries[ctx->current].dropped = true;
}

// The nearest owner of v that is itself stored, or null (the document).
Viewable* StoredOwner(const Viewable* v, const Document& doc, const std::set<const Viewable*>& stored) {
    size_t guard = stored.size() + 1;
    for (Viewable* p = v->OwnerViewable(); p && p != &doc && guard > 0; p = p->OwnerViewable(), --guard)
        if (stored.count(p)) return p;
    return nullptr;
}

// Managers first (the EngineeringManager before the others), then creation
// order; an owner is always placed before what it owns.
std::vector<Viewable*> StoreOrder(Document& doc) {
    std::vector<Viewable*> all = doc.GetObjectManager()->Objects();
    std::set<const Viewable*> stored;
    for (Viewable* v : all)
        if (v->ShouldStore()) stored.insert(v);

    std::vector<Viewable*> priority;
    for (const auto& m : doc.Managers())
        if (m.first == "EngineeringManager" && stored.count(m.second)) priority.push_back(m.second);
    // The other managers in the order they were made, which a recall keeps
    // (it makes them in table order), not in the order they were registered.
    std::vector<Viewable*> managers;
    for (const auto& m : doc.Managers())
        if (m.first != "EngineeringManager" && stored.count(m.second)) managers.push_back(m.second);
    std::stable_sort(managers.begin(), managers.end(), [](const Viewable* a, const Viewable* b) {
        return a->CreationSerial() < b->CreationSerial();
    });
    priority.insert(priority.end(), managers.begin(), managers.end());
    for (Viewable* v : all)
        if (stored.count(v)) priority.push_back(v);

    std::vector<Viewable*> order;
    std::set<const Viewable*> placed;
    for (Viewable* v : priority) {
        // Place the chain of stored owners above v first, outermost first.
        std::vector<Viewable*> chain;
        for (Viewable* p = v; p && !placed.count(p) && chain.size() <= stored.size();
             p = StoredOwner(p, doc, stored))
            chain.push_back(p);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (placed.insert(*it).second) order.push_back(*it);
        }
    }
    return order;
}

bool ReadHeader(BinaryFile& file, uint32_t& build, uint32_t& format) {
    char magic[8] = {};
    if (!file.ReadBytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0) {
        LogError("NotACaseFile", MakeArgs(file.FullPath()));
        return false;
    }
    format = 0;
    if (!file.ReadUInt(format) || format < CaseFile::kFirstFormat || format > CaseFile::kFormat) {
        LogError("CaseFormatUnknown", MakeArgs(file.FullPath(), format));
        return false;
    }
    if (!file.ReadUInt(build)) {
        LogError("CaseFileDamaged", MakeArgs(file.FullPath(), file.CurOffset()));
        return false;
    }
    return true;
}

// A level whose checksum fails and whose name is no level of its object's
// type: when the bytes match their checksum with one of the type's level
// names in place of the stored one, only the name was damaged and the record
// is whole. Returns that name, or an empty text.
Text RepairedLevelName(BinaryFile& file, const RecallEntry& e, const Text& stored, int64_t start, int64_t end,
                       uint32_t crc) {
    const ObjectTypeInfo* type = FindTypeInfo(e.typeName);
    if (!type) return Text();
    const std::vector<const ObjectTypeInfo*> chain = type->Levels();
    for (const ObjectTypeInfo* level : chain)
        if (level->TypeName() == stored) return Text();
    // A tagged text: tag byte, u32 length, the bytes.
    const int64_t nameAt = start + 5, nameEnd = nameAt + static_cast<int64_t>(stored.Length());
    uint32_t before = 0, after = 0;
    if (nameEnd > end || !file.Crc32(start, nameAt, before) || !file.Crc32(nameEnd, end, after)) return Text();
    for (const ObjectTypeInfo* level : chain) {
        const std::string& name = level->TypeName().str();
        if (name.size() != stored.str().size()) continue;
        bool taken = false;
        for (const LevelChunk& c : e.chunks) taken = taken || c.typeName == level->TypeName();
        if (taken) continue;
        uLong c = crc32(0L, Z_NULL, 0);
        c = crc32(c, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
        c = crc32_combine(before, c, static_cast<z_off_t>(name.size()));
        c = crc32_combine(c, after, static_cast<z_off_t>(end - nameEnd));
        if (static_cast<uint32_t>(c) == crc) return level->TypeName();
    }
    return Text();
}

// Reads the object table and walks every level chunk, so that a damaged
// layout is found before anything is created. From format 2 on, the table's
// checksum must match (else the file is refused) and each level's checksum
// is compared (a level that does not match is marked and later not read).
bool ReadLayout(BinaryFile& file, CaseContext& ctx, uint32_t format) {
    auto damaged = [&]() {
        LogError("CaseFileDamaged", MakeArgs(file.FullPath(), file.CurOffset()));
        return false;
    };
    uint32_t count = 0;
    if (!file.ReadUInt(count)) return damaged();
    for (uint32_t i = 0; i < count; ++i) {
        RecallEntry e;
        if (!file.ReadUInt(e.id) || !file.ReadText(e.typeName) || !file.ReadUInt(e.ownerId) ||
            !file.ReadText(e.name))
            return damaged();
        // Ids are unique and not 0; an owner comes before what it owns.
        if (e.id == 0 || ctx.byId.count(e.id) || (e.ownerId != 0 && !ctx.byId.count(e.ownerId)))
            return damaged();
        ctx.byId[e.id] = ctx.entries.size();
        ctx.entries.push_back(std::move(e));
    }
    const bool checked = format >= 2;
    if (checked) {
        const int32_t tableEnd = file.CurOffset();
        uint32_t stored = 0, crc = 0;
        if (!file.ReadUInt(stored) || !file.Crc32(0, tableEnd, crc)) return damaged();
        if (stored != crc) {
            file.SeekTo(tableEnd);
            return damaged();
        }
    }
    for (RecallEntry& e : ctx.entries) {
        uint32_t id = 0, levels = 0;
        if (!file.ReadUInt(id) || id != e.id || !file.ReadUInt(levels) || levels > kMaxLevels)
            return damaged();
        for (uint32_t k = 0; k < levels; ++k) {
            LevelChunk c;
            const int32_t start = file.CurOffset();
            if (!file.ReadText(c.typeName)) return damaged();
            c.offset = file.CurOffset();
            ChunkHeader chunk;
            int16_t version = 0;
            if (!chunk.Open(file, version) || !chunk.Close(file)) return damaged();
            if (checked) {
                const int32_t end = file.CurOffset();
                uint32_t stored = 0, crc = 0;
                if (!file.ReadUInt(stored) || !file.Crc32(start, end, crc)) return damaged();
                c.damaged = stored != crc;
                if (c.damaged) {
                    const int32_t at = file.CurOffset();
                    const Text repaired = RepairedLevelName(file, e, c.typeName, start, end, stored);
                    file.SeekTo(at);
                    if (repaired.Length() != 0) {
                        c.storedName = c.typeName;
                        c.typeName = repaired;
                        c.damaged = false;
                    }
                }
            }
            e.chunks.push_back(std::move(c));
        }
    }
    // Nothing follows the last level of a checked file.
    if (checked && !file.AtEnd()) return damaged();
    return true;
}

// The owner of an entry without a name of its own, or null.
const RecallEntry* NamingOwner(const CaseContext& ctx, const RecallEntry& e) {
    if (e.name.Length() != 0 || e.ownerId == 0) return nullptr;
    auto it = ctx.byId.find(e.ownerId);
    return it != ctx.byId.end() ? &ctx.entries[it->second] : nullptr;
}

// The type and name a message gives an entry: "Type" and "name", or for an
// entry without a name "Type of OwnerType" and the owner's name.
Text ShownType(const CaseContext& ctx, const RecallEntry& e) {
    const RecallEntry* o = NamingOwner(ctx, e);
    return o ? Text(e.typeName.str() + " of " + o->typeName.str()) : e.typeName;
}

Text ShownName(const CaseContext& ctx, const RecallEntry& e) {
    const RecallEntry* o = NamingOwner(ctx, e);
    return o ? o->name : e.name;
}

// "Type "name"" of an entry, with its owner's when it has no name.
Text DroppedName(const CaseContext& ctx, const RecallEntry& e) {
    return Text(ShownType(ctx, e).str() + " \"" + ShownName(ctx, e).str() + "\"");
}

// The name of an entry as a message gives it: its own, or for an entry
// without one "Type of OwnerType "owner name"".
Text ShownObject(const CaseContext& ctx, const RecallEntry& e) {
    return NamingOwner(ctx, e) ? DroppedName(ctx, e) : e.name;
}

int LevelIndex(const std::vector<const ObjectTypeInfo*>& chain, const Text& typeName) {
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->TypeName() == typeName) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool CaseFile::Active() {
    return ActiveContext() != nullptr;
}

std::vector<int>& CaseFile::RecalledVersions(Viewable* obj) {
    return obj->m_recalledVersions;
}

bool CaseFile::Save(Document& doc, BinaryFile& file) {
    if (ActiveContext()) {
        LogError("CaseBusy", MakeArgs(file.FullPath()));
        return false;
    }
    CaseContext ctx;
    ctx.phase = Phase::Saving;
    ctx.doc = &doc;
    ActiveScope scope(ctx);

    const std::vector<Viewable*> order = StoreOrder(doc);
    for (size_t i = 0; i < order.size(); ++i) ctx.ids[order[i]] = static_cast<uint32_t>(i + 1);
    std::set<const Viewable*> stored(order.begin(), order.end());
    // What the case will not hold is named by its type, so that data the user
    // made is not lost without a word.
    for (Viewable* v : doc.GetObjectManager()->Objects())
        if (!stored.count(v) && v->TypeInfo()) const_cast<ObjectTypeInfo*>(v->TypeInfo())->NotStored(v);

    auto writeFailed = [&]() {
        LogError("CaseWriteFailed", MakeArgs(file.FullPath()));
        return false;
    };
    if (!file.WriteBytes(kMagic, 8) || !file.WriteUInt(kFormat) || !file.WriteUInt(kBuildNumber))
        return writeFailed();
    if (!file.WriteUInt(order.size())) return writeFailed();
    for (Viewable* v : order) {
        Viewable* owner = StoredOwner(v, doc, stored);
        if (!file.WriteUInt(ctx.ids[v]) || !file.WriteText(v->TypeInfo()->TypeName()) ||
            !file.WriteUInt(owner ? ctx.ids[owner] : 0) || !file.WriteText(v->GetName()))
            return writeFailed();
    }
    // The checksum of everything so far, and of each level record after it.
    auto writeCrc = [&file](int64_t from) {
        uint32_t crc = 0;
        return file.Crc32(from, file.CurOffset(), crc) && file.WriteUInt(crc);
    };
    if (!writeCrc(0)) return writeFailed();
    bool ok = true;
    for (Viewable* v : order) {
        const std::vector<const ObjectTypeInfo*> levels = v->TypeInfo()->Levels();
        if (!file.WriteUInt(ctx.ids[v]) || !file.WriteUInt(levels.size())) return writeFailed();
        for (const ObjectTypeInfo* level : levels) {
            ChunkHeader chunk;
            const int32_t start = file.CurOffset();
            const int version = level->version;
            if (version < -32768 || version > 32767) {
                LogError("CaseStoreFailed", MakeArgs(level->TypeName(), v->GetName()), TypeNameOf(v),
                         v->GetName().str());
                ok = false;
            }
            if (!file.WriteText(level->TypeName()) || !chunk.Create(file, static_cast<int16_t>(version)))
                return writeFailed();
            if (!const_cast<ObjectTypeInfo*>(level)->StoreClassData(file, v)) {
                LogError("CaseStoreFailed", MakeArgs(level->TypeName(), v->GetName()), TypeNameOf(v),
                         v->GetName().str());
                ok = false;
            }
            if (!chunk.Close(file) || !writeCrc(start)) return writeFailed();
        }
    }
    return ok;
}

bool CaseFile::Save(Document& doc, const Text& dir, const Text& name) {
    BinaryFile target(dir, name, BinaryFile::Tagged);
    const std::string path = target.FullPath().str();
    const std::string tmpPath = path + ".tmp";
    BinaryFile tmp(TheEmptyText, Text(tmpPath), BinaryFile::Tagged);
    if (!tmp.Create()) {
        LogError("CaseCannotCreate", MakeArgs(path));
        return false;
    }
    const bool saved = Save(doc, tmp);
    const bool closed = tmp.Close();
    if (!closed) LogError("CaseWriteFailed", MakeArgs(path));
    if (!saved || !closed || std::rename(tmpPath.c_str(), path.c_str()) != 0) {
        std::remove(tmpPath.c_str());
        if (saved && closed) LogError("CaseCannotCreate", MakeArgs(path));
        return false;
    }
    return true;
}

bool CaseFile::Check(BinaryFile& file) {
    if (ActiveContext()) {
        LogError("CaseBusy", MakeArgs(file.FullPath()));
        return false;
    }
    CaseContext ctx;
    uint32_t build = 0, format = 0;
    const int32_t at = file.CurOffset();
    const bool ok = ReadHeader(file, build, format) && ReadLayout(file, ctx, format);
    file.SeekTo(at);
    return ok;
}

bool CaseFile::Check(const Text& dir, const Text& name) {
    BinaryFile file(dir, name, BinaryFile::Tagged);
    if (!file.Open(0)) {
        LogError("CaseCannotOpen", MakeArgs(file.FullPath()));
        return false;
    }
    const bool ok = Check(file);
    file.Close();
    return ok;
}

bool CaseFile::Damaged(BinaryFile& file) {
    CaseContext* ctx = ActiveContext();
    if (ctx && ctx->phase == Phase::Reading && ctx->current < ctx->entries.size()) {
        RecallEntry& e = ctx->entries[ctx->current];
        e.dropped = true;
        LogRecordDamaged(file.FullPath(), file.CurOffset(), ctx->currentLevel, e.typeName, e.name);
    } else {
        LogError("CaseFileDamaged", MakeArgs(file.FullPath(), file.CurOffset()));
    }
    return false;
}

void CaseFile::Dropped(const Viewable* obj) {
    CaseContext* ctx = ActiveContext();
    if (!ctx || ctx->phase == Phase::Saving) return;
    auto it = ctx->byObject.find(obj);
    if (it != ctx->byObject.end()) ctx->entries[it->second].dropped = true;
}

bool CaseFile::WasDropped(const Viewable* obj) {
    CaseContext* ctx = ActiveContext();
    if (!ctx || ctx->phase == Phase::Saving) return false;
    auto it = ctx->byObject.find(obj);
    return it != ctx->byObject.end() && ctx->entries[it->second].dropped;
}

bool CaseFile::Held(const Viewable* owner, const Viewable* obj) {
    CaseContext* ctx = ActiveContext();
    if (!ctx || ctx->phase == Phase::Saving || !owner || !obj) return true;
    auto o = ctx->byObject.find(owner);
    auto it = ctx->byObject.find(obj);
    if (o == ctx->byObject.end() || it == ctx->byObject.end()) return true;
    RecallEntry& e = ctx->entries[it->second];
    const RecallEntry& held = ctx->entries[o->second];
    if (e.ownerId == held.id && (e.heldBy == static_cast<size_t>(-1) || e.heldBy == o->second)) {
        e.heldBy = o->second;
        return true;
    }
    // The record being read names an object stored under another owner, or
    // one another owner has taken.
    if (ctx->phase == Phase::Reading && ctx->current < ctx->entries.size()) {
        RecallEntry& reading = ctx->entries[ctx->current];
        reading.dropped = true;
        LogRecordDamaged(ctx->path, ctx->currentOffset, ctx->currentLevel, ShownType(*ctx, reading),
                         ShownName(*ctx, reading));
    } else {
        ctx->entries[o->second].dropped = true;
        const int64_t at = held.chunks.empty() ? 0 : held.chunks.back().offset;
        LogRecordDamaged(ctx->path, at, held.typeName, ShownType(*ctx, held), ShownName(*ctx, held));
    }
    return false;
}

CaseLoadResult CaseFile::Load(Document& doc, BinaryFile& file) {
    CaseLoadResult result;
    if (ActiveContext()) {
        LogError("CaseBusy", MakeArgs(file.FullPath()));
        return result;
    }
    CaseContext ctx;
    ctx.doc = &doc;
    ctx.path = file.FullPath();
    uint32_t build = 0, format = 0;
    if (!ReadHeader(file, build, format) || !ReadLayout(file, ctx, format)) return result;
    ActiveScope scope(ctx);
    savedCaseBuildNumber = build;

    // Pass 1: create every object, owners first.
    ctx.phase = Phase::Creating;
    for (size_t i = 0; i < ctx.entries.size(); ++i) {
        RecallEntry& e = ctx.entries[i];
        const ObjectTypeInfo* type = FindTypeInfo(e.typeName);
        if (!type) {
            LogError("UnknownObjectType", MakeArgs(e.typeName, e.name), e.typeName.str(), e.name.str());
            e.dropped = true;
            continue;
        }
        Viewable* owner = &doc;
        if (e.ownerId != 0) {
            owner = ctx.entries[ctx.byId[e.ownerId]].obj;
            if (!owner) {
                LogError("RecallOwnerMissing", MakeArgs(e.typeName, e.name), e.typeName.str(), e.name.str());
                e.dropped = true;
                owner = &doc;
            }
        }
        ObjectInstanceInfo info;
        info.type = type;
        info.owner = owner;
        info.document = &doc;
        info.name = e.name;
        info.objectId = e.id;
        Viewable* obj = const_cast<ObjectTypeInfo*>(type)->CreateInstanceForRecall(info);
        if (!obj) {
            LogError("CannotRecallObject", MakeArgs(e.typeName, e.name), e.typeName.str(), e.name.str());
            e.dropped = true;
            continue;
        }
        // An object the case creates belongs to the case until it is handed
        // to an owner: a damaged "owned" byte or a root level that does not
        // read must not leave it to nobody.
        if (owner == &doc) {
            doc.Own(obj);
            e.caseOwned = true;
        }
        e.obj = obj;
        ctx.byObject[obj] = i;
        obj->AddDeathPostee(&ctx);
        RecalledVersions(obj).assign(obj->TypeInfo()->Levels().size(), -32767);
    }

    // Pass 2: every level chunk of every object, with its recalled version.
    ctx.phase = Phase::Reading;
    for (size_t i = 0; i < ctx.entries.size(); ++i) {
        RecallEntry& e = ctx.entries[i];
        ctx.current = i;
        // An object's records are its type's levels, each once, root first.
        // A record in the wrong place (a level read twice, one of another
        // type, or out of order) is another object's or another level's:
        // it is not read, and a level that never came is named.
        std::vector<bool> seen;
        int lastIndex = -1;
        if (e.obj) seen.assign(e.obj->TypeInfo()->Levels().size(), false);
        for (const LevelChunk& c : e.chunks) {
            if (!e.obj) break;
            ctx.currentLevel = c.typeName;
            ctx.currentOffset = c.offset;
            // An object without a name of its own is named by its owner.
            const Text shownType = ShownType(ctx, e), shownName = ShownName(ctx, e);
            if (c.damaged) LogRecordDamaged(file.FullPath(), c.offset, c.typeName, shownType, shownName);
            // A damaged name over a whole record is said, and the record read.
            if (c.storedName.Length() != 0)
                LogError("CaseLevelNameDamaged", MakeArgs(c.typeName, ShownObject(ctx, e), c.storedName),
                         e.typeName.str(), ShownObject(ctx, e).str());
            const std::vector<const ObjectTypeInfo*> chain = e.obj->TypeInfo()->Levels();
            const int index = LevelIndex(chain, c.typeName);
            if (index < 0 || index <= lastIndex || seen[static_cast<size_t>(index)]) {
                LogError("UnknownCaseLevel", MakeArgs(c.typeName, ShownObject(ctx, e)), e.typeName.str(),
                         ShownObject(ctx, e).str());
                e.dropped = true;
                continue;
            }
            seen[static_cast<size_t>(index)] = true;
            lastIndex = index;
            ObjectTypeInfo* level = const_cast<ObjectTypeInfo*>(chain[static_cast<size_t>(index)]);
            ChunkHeader chunk;
            int16_t version = 0;
            if (!file.SeekTo(c.offset) || !chunk.Open(file, version)) {
                LogRecordDamaged(file.FullPath(), c.offset, c.typeName, shownType, shownName);
                e.dropped = true;
                continue;
            }
            // The version of a damaged record is not to be trusted either: its
            // fix-up takes the record as this build writes it, never read.
            if (c.damaged) version = static_cast<int16_t>(level->version);
            level->SetRecalledVersion(version);
            RecalledVersions(e.obj)[static_cast<size_t>(index)] = version;
            // A level whose checksum fails is not read: its reader is given
            // no bytes, so the object goes the way of a record that could not
            // be read (its first read fails).
            BinaryFile nothing(file.FullPath(), TheEmptyText, BinaryFile::Tagged);
            if (c.damaged) nothing.OpenInMemory();
            // A reader that stops before the end of a record of the version
            // this build writes (a count read as smaller than what follows
            // it) has left part of what the user stored unread: that is a
            // record not read, not a whole one. Records of older versions may
            // hold items no reader takes any more; they are skipped.
            const bool read = level->RecallClassData(c.damaged ? nothing : file, e.obj);
            // A damaged record is never read whole, whatever its reader made
            // of no bytes (a damaged version may ask it to read none).
            if (c.damaged || !read || (version == level->version && file.Readable() > 0)) {
                LogError("RecallClassDataFailed", MakeArgs(c.typeName, ShownObject(ctx, e)), e.typeName.str(),
                         ShownObject(ctx, e).str());
                e.dropped = true;
            }
            chunk.Close(file);
        }
        if (e.obj) {
            const std::vector<const ObjectTypeInfo*> chain = e.obj->TypeInfo()->Levels();
            for (size_t k = 0; k < chain.size() && k < seen.size(); ++k) {
                if (seen[k]) continue;
                // Its fix-up still runs, as for a record that could not be
                // read, so that the object is whole without it.
                RecalledVersions(e.obj)[k] = chain[k]->version;
                LogError("CaseLevelMissing", MakeArgs(chain[k]->TypeName(), ShownObject(ctx, e)), e.typeName.str(),
                         ShownObject(ctx, e).str());
                e.dropped = true;
            }
        }
    }
    ctx.current = static_cast<size_t>(-1);

    // Pass 3: references.
    ctx.phase = Phase::Checking;
    for (RecallEntry& e : ctx.entries) {
        if (!e.obj) continue;
        const std::vector<const ObjectTypeInfo*> chain = e.obj->TypeInfo()->Levels();
        for (size_t k = 0; k < chain.size() && e.obj; ++k) {
            const int version = RecalledVersions(e.obj)[k];
            if (version == -32767) continue;
            ObjectTypeInfo* level = const_cast<ObjectTypeInfo*>(chain[k]);
            level->SetRecalledVersion(version);
            if (!level->CheckRecalledPointers(e.obj)) {
                LogError("CheckRecalledPointersFailed", MakeArgs(chain[k]->TypeName(), ShownObject(ctx, e)),
                         e.typeName.str(), ShownObject(ctx, e).str());
                e.dropped = true;
            }
        }
    }

    // Pass 4: fix-ups, each object once, owners first.
    ctx.phase = Phase::FixingUp;
    for (size_t i = 0; i < ctx.entries.size(); ++i)
        if (ctx.entries[i].obj) Viewable::RecallFixUpObject(ctx.entries[i].obj);

    // An object its owner holds is not the case's to delete as well: an
    // "owned" byte that says so is another object's record or damage, and
    // following it would delete the object twice.
    for (RecallEntry& e : ctx.entries) {
        if (!e.obj || e.heldBy == static_cast<size_t>(-1) || !doc.Owns(e.obj)) continue;
        doc.Disown(e.obj);
        int64_t at = 0;
        if (!e.chunks.empty()) at = e.chunks.front().offset;
        LogRecordDamaged(ctx.path, at, ViewableObject->TypeName(), ShownType(ctx, e), ShownName(ctx, e));
        e.dropped = true;
    }

    // An object that recall handed to an owner (its owner is no longer the
    // document) is that owner's to delete.
    for (RecallEntry& e : ctx.entries) {
        if (!e.obj || !e.caseOwned) continue;
        Viewable* owner = e.obj->OwnerViewable();
        if (owner && owner != &doc && owner->OwnerDocument() == &doc) doc.Disown(e.obj);
    }

    // The objects made for an owner whose record was not read whole may be
    // held by nobody, and so may an object whose own record was not read
    // whole (its first level says whether the case owns it): the case
    // deletes those no owner deleted when it closes.
    for (RecallEntry& e : ctx.entries) {
        if (!e.obj || e.caseOwned || e.ownerId == 0) continue;
        const RecallEntry& owner = ctx.entries[ctx.byId[e.ownerId]];
        // Neither the case nor an owner that took it deletes it (its "owned"
        // byte was damaged, or its owner's record was not read): the case
        // deletes it at its close, unless an owner has done so before.
        const bool held = e.heldBy != static_cast<size_t>(-1);
        if (owner.dropped || (!doc.Owns(e.obj) && (e.dropped || !held))) doc.KeepRecallOrphan(e.obj);
    }
    for (const RecallEntry& e : ctx.entries)
        if (e.dropped || (e.fix == FixState::Done && !e.fixResult)) result.dropped.push_back(DroppedName(ctx, e));
    result.status = result.dropped.empty() ? CaseLoadResult::Status::Complete : CaseLoadResult::Status::Partial;
    return result;
}

CaseLoadResult CaseFile::Load(Document& doc, const Text& dir, const Text& name) {
    BinaryFile file(dir, name, BinaryFile::Tagged);
    if (!file.Open(0)) {
        LogError("CaseCannotOpen", MakeArgs(file.FullPath()));
        return CaseLoadResult();
    }
    const CaseLoadResult result = Load(doc, file);
    file.Close();
    return result;
}

}  // namespace plat

// ---------------------------------------------------------------------------
// Object references and fix-ups

bool Viewable::StorePointer(BinaryFile& file, const Viewable* obj) {
    uint32_t id = 0;
    plat::CaseContext* ctx = plat::ActiveContext();
    if (obj && ctx && ctx->phase == plat::Phase::Saving) {
        auto it = ctx->ids.find(obj);
        if (it != ctx->ids.end()) id = it->second;
    }
    return file.WriteReference(id);
}

bool Viewable::RecallPointerX(BinaryFile& file, Viewable*& obj, const ObjectTypeInfo* expected) {
    obj = nullptr;
    uint32_t id = 0;
    if (!file.ReadReference(id)) return false;
    if (id == 0) return true;
    plat::CaseContext* ctx = plat::ActiveContext();
    Viewable* found = nullptr;
    if (ctx && ctx->phase != plat::Phase::Saving) {
        auto it = ctx->byId.find(id);
        if (it != ctx->byId.end()) found = ctx->entries[it->second].obj;
    }
    if (!found) {
        plat::LogError("DanglingReference", plat::MakeArgs(static_cast<int64_t>(id)));
        plat::MarkCurrentDropped(ctx);
        return true;
    }
    if (expected && !found->IsA(expected)) {
        plat::MarkCurrentDropped(ctx);
        plat::LogError("ReferenceTypeMismatch",
                       plat::MakeArgs(expected->TypeName(), plat::TypeNameOf(found), found->GetName()),
                       plat::TypeNameOf(found), found->GetName().str());
        return true;
    }
    obj = found;
    return true;
}

bool Viewable::RecallFixUpObject(Viewable* obj) {
    plat::CaseContext* ctx = plat::ActiveContext();
    if (!obj || !ctx || ctx->phase == plat::Phase::Saving) return true;
    auto found = ctx->byObject.find(obj);
    if (found == ctx->byObject.end()) return true;  // not an object of this recall
    if (ctx->phase != plat::Phase::FixingUp) {
        plat::LogMessage(plat::LogKind::Debug, "RecallFixUpTooEarly", plat::MakeArgs(obj->GetName()),
                         obj->GetName().str(), plat::TypeNameOf(obj), obj->GetName().str());
        return true;
    }
    const size_t index = found->second;
    plat::RecallEntry* e = &ctx->entries[index];
    if (e->fix == plat::FixState::Running) {
        plat::LogMessage(plat::LogKind::Debug, "RecallFixUpCycle", plat::MakeArgs(e->typeName, e->name),
                         e->name.str(), e->typeName.str(), e->name.str());
        return true;
    }
    if (e->fix == plat::FixState::Done) return e->fixResult;
    e->fix = plat::FixState::Running;

    // The versions a type presents belong to the object being fixed up; the
    // outer object's are put back afterwards.
    const std::vector<const ObjectTypeInfo*> chain = obj->TypeInfo()->Levels();
    const std::vector<int> versions = obj->m_recalledVersions;
    std::vector<int> saved;
    for (const ObjectTypeInfo* level : chain) saved.push_back(level->RecalledVersion());
    bool ok = true;
    for (size_t k = 0; k < chain.size() && k < versions.size(); ++k) {
        if (versions[k] == -32767) continue;
        ObjectTypeInfo* level = const_cast<ObjectTypeInfo*>(chain[k]);
        level->SetRecalledVersion(versions[k]);
        if (!level->RecallFixUp(obj)) ok = false;
        if (!ctx->byObject.count(obj)) break;  // the fix-up deleted the object
    }
    for (size_t k = 0; k < chain.size(); ++k)
        const_cast<ObjectTypeInfo*>(chain[k])->SetRecalledVersion(saved[k]);

    e = &ctx->entries[index];
    e->fix = plat::FixState::Done;
    e->fixResult = ok;
    if (!ok)
        plat::LogError("RecallFixUpFailed", plat::MakeArgs(e->typeName, e->name), e->typeName.str(),
                       e->name.str());
    return ok;
}
