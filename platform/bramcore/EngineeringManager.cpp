#include "bramcore/EngineeringManager.h"

#include <algorithm>

#include "bramcore/IQuarnBinaryFile.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"

namespace {

class EngineeringManagerObjectInfoT : public ObjectTypeInfo {
public:
    EngineeringManagerObjectInfoT()
        : ObjectTypeInfo("EngineeringManagerObject", ViewableObject, "EngineeringManager", 0, 1, "engmgr") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadeManager(info, "the case, which makes it for the fluid filter")) return nullptr;
        return new EngineeringManager(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<EngineeringManager*>(obj)->StoreClassData(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<EngineeringManager*>(obj)->RecallClassData(file);
    }
};
EngineeringManagerObjectInfoT theEngineeringManagerObjectInfoT;

constexpr int16_t kObjectChunkVersion = 1;

}  // namespace

const ObjectTypeInfo* const EngineeringManagerObject = &theEngineeringManagerObjectInfoT;

EngineeringManager::EngineeringManager(Viewable* owner) : Viewable(owner, EngineeringManagerObject) {
    SetName(kManagerName);
}

EngineeringManager::EngineeringManager(ObjectInstanceInfo& info) : Viewable(info) {
    if (info.document) info.document->AddManager(this, kManagerName);
}

EngineeringManager::~EngineeringManager() {
    std::vector<IQuarnBaseObject*> objects;
    objects.swap(m_objects);
    m_recalled.clear();
    for (IQuarnBaseObject* o : objects) o->Release();
}

IQuarnBaseObject* EngineeringManager::CreateObject(int type, const char* name) {
    QuarnObjectCreator creator = IQuarnBaseObject::FindCreator(type);
    if (!creator) {
        ErrorMsg("ProjectObjectTypeNotRegistered", type);
        return nullptr;
    }
    IQuarnBaseObject* obj = creator(name ? name : "", this);
    if (!obj) return nullptr;
    obj->AddRef();
    m_objects.push_back(obj);
    return obj;
}

bool EngineeringManager::Dispose(IQuarnBaseObject* obj) {
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (!obj || it == m_objects.end()) return false;
    m_objects.erase(it);
    std::replace(m_recalled.begin(), m_recalled.end(), obj, static_cast<IQuarnBaseObject*>(nullptr));
    obj->Release();
    return true;
}

void EngineeringManager::PlaceAsRecalled(IQuarnBaseObject* obj, int32_t id) {
    if (!obj || id < 1 || static_cast<size_t>(id) > m_recalled.size() || m_recalled[static_cast<size_t>(id) - 1])
        return;
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (it == m_objects.end()) return;
    m_objects.erase(it);
    size_t at = m_recallBase;
    for (size_t i = 0; i + 1 < static_cast<size_t>(id); ++i)
        if (m_recalled[i]) ++at;
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_objects.size())), obj);
    m_recalled[static_cast<size_t>(id) - 1] = obj;
}

IQuarnBaseObject* EngineeringManager::Object(int i) const {
    return i >= 0 && i < NumberOfObjects() ? m_objects[static_cast<size_t>(i)] : nullptr;
}

bool EngineeringManager::StoreProjectPointer(BinaryFile& file, IQuarnBaseObject* obj) {
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    const int32_t id = obj && it != m_objects.end() ? static_cast<int32_t>(it - m_objects.begin()) + 1 : 0;
    return file.WriteInt(id);
}

bool EngineeringManager::RecallProjectPointer(BinaryFile& file, IQuarnBaseObject*& obj, int type) {
    obj = nullptr;
    int32_t id = 0;
    m_lastRecalledId = 0;
    if (!file.ReadInt(id)) return false;
    m_lastRecalledId = id;
    if (id == 0) return true;
    IQuarnBaseObject* found = id > 0 && static_cast<size_t>(id) <= m_recalled.size()
                                  ? m_recalled[static_cast<size_t>(id) - 1]
                                  : nullptr;
    if (!found) {
        ErrorMsg("DanglingReference", id);
        return true;
    }
    if (found->GetObjectType() != type) {
        ErrorMsg("ReferenceTypeMismatch", id, found->GetObjectType(), type);
        return true;
    }
    obj = found;
    return true;
}

bool EngineeringManager::StoreClassData(BinaryFile& file) {
    if (!file.WriteUInt(static_cast<uint32_t>(m_objects.size()))) return false;
    IQuarnBinaryFile qfile(file);
    for (IQuarnBaseObject* o : m_objects) {
        ChunkHeader chunk;
        const char* name = o->GetMyIdentifier();
        if (!chunk.Create(file, kObjectChunkVersion) || !file.WriteInt(o->GetObjectType()) ||
            !file.WriteText(Text(name ? name : "")) || !o->Store(&qfile) || !chunk.Close(file))
            return false;
    }
    return true;
}

bool EngineeringManager::RecallClassData(BinaryFile& file) {
    uint32_t n = 0;
    if (!file.ReadUInt(n)) return false;
    m_recalled.clear();
    m_recallBase = m_objects.size();
    for (uint32_t i = 0; i < n; ++i) {
        ChunkHeader chunk;
        int16_t version = 0;
        if (!chunk.Open(file, version)) return false;
        int32_t type = 0;
        Text name;
        IQuarnBaseObject* obj = nullptr;
        if (file.ReadInt(type) && file.ReadText(name)) {
            if (QuarnObjectCreator creator = IQuarnBaseObject::FindCreator(type)) {
                obj = creator(name.c_str(), this);
                if (obj) {
                    obj->AddRef();
                    IQuarnBinaryFile qfile(file);
                    // An object that does not read its chunk, or one of
                    // the version this build writes that stops before the
                    // chunk's end (a count read smaller than what follows
                    // it), is not recalled as stored: the load names the
                    // manager.
                    if (!obj->Recall(&qfile)) {
                        ErrorMsg("ProjectObjectRecallFailed", type, name);
                        obj->Release();
                        obj = nullptr;
                        (void)plat::CaseFile::Damaged(file);
                    } else if (version == kObjectChunkVersion && file.Readable() > 0) {
                        (void)plat::CaseFile::Damaged(file);
                    }
                }
            } else {
                ErrorMsg("ProjectObjectTypeNotRegistered", type);
                (void)plat::CaseFile::Damaged(file);
            }
        }
        // Whatever of the object's chunk was not read is skipped.
        if (!chunk.Close(file)) return false;
        m_recalled.push_back(obj);
        if (obj) m_objects.push_back(obj);
    }
    return true;
}

EngineeringManager* CaseEngineeringManager(Document* doc) {
    if (!doc) return nullptr;
    if (Viewable* v = doc->GetManager(EngineeringManager::kManagerName))
        return v->IsA(EngineeringManagerObject) ? static_cast<EngineeringManager*>(v) : nullptr;
    auto* mgr = new EngineeringManager(doc);
    doc->AddManager(mgr, EngineeringManager::kManagerName);
    return mgr;
}
