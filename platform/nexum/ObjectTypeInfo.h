// Host type information: one static object per host-visible class, registered
// by type name. It names the class, its base type and the version of its
// case-file record, creates instances on recall and stores and recalls the
// class's own level of an object.
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/Text.h"

class BinaryFile;
class Document;
class Viewable;
class ObjectTypeInfo;

// What a recall constructor receives: the type, the owner, the case and the
// stored name and id of the object being rebuilt.
struct ObjectInstanceInfo {
    const ObjectTypeInfo* type = nullptr;
    Viewable* owner = nullptr;
    Document* document = nullptr;
    Text name;
    uint32_t objectId = 0;
};

class ObjectTypeInfo {
public:
    // Registers the type by its name (plat::FindTypeInfo). n1 and n2 are the
    // framework's two further names, usually null.
    ObjectTypeInfo(const char* typeName, const ObjectTypeInfo* base, const char* className, int abstract,
                   int creatable, const char* shortName, const char* n1 = nullptr, const char* n2 = nullptr,
                   int id = -32767);
    virtual ~ObjectTypeInfo();
    ObjectTypeInfo(const ObjectTypeInfo&) = delete;
    ObjectTypeInfo& operator=(const ObjectTypeInfo&) = delete;

    // Version of the record this type writes; the id the host knows it by.
    int version = 1;
    int id = -32767;

    const Text& TypeName() const { return m_typeName; }
    const Text& ClassName() const { return m_className; }
    const Text& ShortName() const { return m_shortName; }
    void SetShortName(const Text& s) { m_shortName = s; }
    const ObjectTypeInfo* BaseType() const { return m_base; }
    bool IsAbstract() const { return m_abstract != 0; }
    int Creatable() const { return m_creatable; }

    // True when this type is other or derives from it.
    bool IsA(const ObjectTypeInfo* other) const;
    // Depth below the root type (the root is level 0).
    int Level() const;
    // The chain of types from the root down to this one.
    std::vector<const ObjectTypeInfo*> Levels() const;

    // Makes an empty object for recall (null when the type cannot be recalled).
    virtual Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info);
    // Store and recall this type's own level of obj, inside that level's chunk.
    virtual bool StoreClassData(BinaryFile& file, Viewable* obj);
    virtual bool RecallClassData(BinaryFile& file, Viewable* obj);
    virtual bool CheckRecalledPointers(Viewable* obj);
    virtual bool RecallFixUp(Viewable* obj);
    // Told, while a case is saved, of each object of this type that the case
    // will not hold (its should-store flag is off), so that a type whose
    // objects carry the user's data can say that they are not kept.
    virtual void NotStored(Viewable* obj);

    // The version of the record being recalled at this level, set by the case
    // file while it reads or fixes up an object of this type.
    int RecalledVersion() const { return m_recalledVersion; }
    void SetRecalledVersion(int v) { m_recalledVersion = v; }

    // Further host types this type declares it supports (besides its own chain).
    bool SupportsType(const Text& name) const;
    void AddSupportedType(const Text& name) { m_supported.push_back(name); }

private:
    Text m_typeName;
    const ObjectTypeInfo* m_base;
    Text m_className;
    int m_abstract;
    int m_creatable;
    Text m_shortName;
    Text m_name1;
    Text m_name2;
    int m_recalledVersion = 1;
    std::vector<Text> m_supported;
};

// The framework's own types. Address constants, so other libraries' static
// type information may name them as a base whatever the initialisation order.
extern const ObjectTypeInfo* const ViewableObject;
extern const ObjectTypeInfo* const StoredListObject;
extern const ObjectTypeInfo* const TwoDimPlotNTWObject;
extern const ObjectTypeInfo* const ThreeDimPlotObject;
extern const ObjectTypeInfo* const EquTriDimPlotObject;
extern const ObjectTypeInfo* const NamedPlotObject;
extern const ObjectTypeInfo* const DocumentObject;

// A factory of the host for one type; it only records the type it serves.
class ObjectFactory {
public:
    explicit ObjectFactory(const ObjectTypeInfo* type);
    virtual ~ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;
    const ObjectTypeInfo* Type() const { return m_type; }

private:
    const ObjectTypeInfo* m_type;
};

namespace plat {

// The registered type of that exact name, or null.
const ObjectTypeInfo* FindTypeInfo(const Text& name);
// Every registered type, in name order.
std::vector<const ObjectTypeInfo*> AllTypeInfos();
// The registered factory of a type, or null.
ObjectFactory* FindObjectFactory(const ObjectTypeInfo* type);
// For the recall creator of a type the case holds one of (a manager made
// by its builder, the one component database): true when the host asks for
// a new object (no stored id), which is then refused with
// "HostCreatesNoManager" naming the type and how the case's one is reached.
bool RefusesHostMadeManager(const ObjectInstanceInfo& info, const char* reachedBy);
// For the recall creator of a type the case cannot keep when the host makes
// one under that owner (or at all): logs "HostCreateRefused" naming the type,
// the owner (its type and name, or "none") and how such an object is made.
// Always null, so that a creator returns it.
Viewable* RefuseHostCreate(const ObjectInstanceInfo& info, const char* madeBy);

}  // namespace plat
