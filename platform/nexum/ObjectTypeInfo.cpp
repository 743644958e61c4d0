#include "nexum/ObjectTypeInfo.h"

#include <map>
#include <string>

#include "nexum/Messages.h"
#include "nexum/SafeFormat.h"
#include "nexum/Viewable.h"

namespace {

std::map<std::string, ObjectTypeInfo*>& TypeRegistry() {
    static std::map<std::string, ObjectTypeInfo*> registry;
    return registry;
}

std::map<const ObjectTypeInfo*, ObjectFactory*>& FactoryRegistry() {
    static std::map<const ObjectTypeInfo*, ObjectFactory*> registry;
    return registry;
}

Text FromC(const char* s) {
    return Text(s ? s : "");
}

}  // namespace

ObjectTypeInfo::ObjectTypeInfo(const char* typeName, const ObjectTypeInfo* base, const char* className,
                               int abstract, int creatable, const char* shortName, const char* n1,
                               const char* n2, int typeId)
    : id(typeId),
      m_typeName(FromC(typeName)),
      m_base(base),
      m_className(FromC(className)),
      m_abstract(abstract),
      m_creatable(creatable),
      m_shortName(FromC(shortName)),
      m_name1(FromC(n1)),
      m_name2(FromC(n2)) {
    auto& reg = TypeRegistry();
    auto it = reg.find(m_typeName.str());
    if (it == reg.end())
        reg.emplace(m_typeName.str(), this);
    else
        plat::LogMessage(plat::LogKind::Debug, "DuplicateTypeName", plat::MakeArgs(m_typeName),
                         m_typeName.str());
}

ObjectTypeInfo::~ObjectTypeInfo() {
    auto& reg = TypeRegistry();
    auto it = reg.find(m_typeName.str());
    if (it != reg.end() && it->second == this) reg.erase(it);
}

bool ObjectTypeInfo::IsA(const ObjectTypeInfo* other) const {
    if (!other) return false;
    for (const ObjectTypeInfo* t = this; t; t = t->m_base)
        if (t == other) return true;
    return false;
}

int ObjectTypeInfo::Level() const {
    int level = 0;
    for (const ObjectTypeInfo* t = m_base; t; t = t->m_base) ++level;
    return level;
}

std::vector<const ObjectTypeInfo*> ObjectTypeInfo::Levels() const {
    std::vector<const ObjectTypeInfo*> chain;
    for (const ObjectTypeInfo* t = this; t; t = t->m_base) chain.insert(chain.begin(), t);
    return chain;
}

Viewable* ObjectTypeInfo::CreateInstanceForRecall(ObjectInstanceInfo&) {
    return nullptr;
}

namespace plat {

bool RefusesHostMadeManager(const ObjectInstanceInfo& info, const char* reachedBy) {
    if (info.objectId != 0) return false;
    // The type as the host's "create" names it, without "Object".
    std::string type = info.type ? info.type->TypeName().str() : std::string();
    if (type.size() > 6 && type.compare(type.size() - 6, 6, "Object") == 0) type.resize(type.size() - 6);
    LogArgs args = MakeArgs(Text(type), Text(reachedBy));
    const std::string text = SafeFormat(FindString(Text("HostCreatesNoManager")).c_str(), args);
    LogMessage(LogKind::Error, "HostCreatesNoManager", std::move(args), text,
               info.type ? info.type->TypeName().str() : std::string(), info.name.str());
    return true;
}

Viewable* RefuseHostCreate(const ObjectInstanceInfo& info, const char* madeBy) {
    std::string type = info.type ? info.type->TypeName().str() : std::string();
    if (type.size() > 6 && type.compare(type.size() - 6, 6, "Object") == 0) type.resize(type.size() - 6);
    // The owner by its type and name; "none (the case)" for an object of the case's own.
    std::string owner = "none", ownerName = "(the case)";
    if (info.owner && info.owner->TypeInfo()) {
        owner = info.owner->TypeInfo()->TypeName().str();
        if (owner.size() > 6 && owner.compare(owner.size() - 6, 6, "Object") == 0) owner.resize(owner.size() - 6);
        ownerName = info.owner->GetName().IsEmpty() ? "(no name)" : info.owner->GetName().str();
    }
    LogArgs args = MakeArgs(Text(type), Text(owner), Text(ownerName), Text(madeBy));
    const std::string text = SafeFormat(FindString(Text("HostCreateRefused")).c_str(), args);
    LogMessage(LogKind::Error, "HostCreateRefused", std::move(args), text,
               info.type ? info.type->TypeName().str() : std::string(), info.name.str());
    return nullptr;
}

}  // namespace plat

bool ObjectTypeInfo::StoreClassData(BinaryFile&, Viewable*) {
    return true;
}
bool ObjectTypeInfo::RecallClassData(BinaryFile&, Viewable*) {
    return true;
}
bool ObjectTypeInfo::CheckRecalledPointers(Viewable*) {
    return true;
}
bool ObjectTypeInfo::RecallFixUp(Viewable*) {
    return true;
}

void ObjectTypeInfo::NotStored(Viewable*) {}

bool ObjectTypeInfo::SupportsType(const Text& name) const {
    for (const ObjectTypeInfo* t = this; t; t = t->m_base) {
        if (t->m_typeName == name) return true;
        for (const Text& s : t->m_supported)
            if (s == name) return true;
    }
    return false;
}

ObjectFactory::ObjectFactory(const ObjectTypeInfo* type) : m_type(type) {
    if (type) FactoryRegistry()[type] = this;
}

ObjectFactory::~ObjectFactory() {
    auto& reg = FactoryRegistry();
    auto it = reg.find(m_type);
    if (it != reg.end() && it->second == this) reg.erase(it);
}

namespace plat {

const ObjectTypeInfo* FindTypeInfo(const Text& name) {
    auto& reg = TypeRegistry();
    auto it = reg.find(name.str());
    return it == reg.end() ? nullptr : it->second;
}

std::vector<const ObjectTypeInfo*> AllTypeInfos() {
    std::vector<const ObjectTypeInfo*> out;
    for (const auto& kv : TypeRegistry()) out.push_back(kv.second);
    return out;
}

ObjectFactory* FindObjectFactory(const ObjectTypeInfo* type) {
    auto& reg = FactoryRegistry();
    auto it = reg.find(type);
    return it == reg.end() ? nullptr : it->second;
}

}  // namespace plat
