// The engineering manager of a case: it creates the case's project objects by
// type number (IQuarnBaseObject::Register), holds one reference to each,
// stores their records with the case and resolves references to them.
#pragma once
#include <vector>

#include "bramcore/QuarnBaseObject.h"
#include "nexum/Viewable.h"

class IEngineeringManager {
public:
    virtual ~IEngineeringManager() = default;
    // A new object of a registered type with that name; null (and
    // "ProjectObjectTypeNotRegistered" logged) for an unknown type.
    virtual IQuarnBaseObject* CreateObject(int type, const char* name) = 0;
    // Drops the manager's reference to one of its objects; false when it
    // holds none.
    virtual bool Dispose(IQuarnBaseObject* obj) = 0;
    // A reference to one of the manager's objects in a case record: its
    // number in the manager's record, 0 for null or an object it does not hold.
    virtual bool StoreProjectPointer(BinaryFile& file, IQuarnBaseObject* obj) = 0;
    // Reads such a reference back. Null for 0; null with "DanglingReference"
    // or "ReferenceTypeMismatch" logged for an object that did not come back
    // or is not of the expected type (the call still succeeds). False only
    // when the reference cannot be read.
    virtual bool RecallProjectPointer(BinaryFile& file, IQuarnBaseObject*& obj, int type) = 0;
};

class EngineeringManager : public Viewable, public IEngineeringManager {
public:
    static constexpr const char* kManagerName = "EngineeringManager";

    explicit EngineeringManager(Viewable* owner);
    explicit EngineeringManager(ObjectInstanceInfo& info);
    // Releases every object it holds.
    ~EngineeringManager() override;

    IQuarnBaseObject* CreateObject(int type, const char* name) override;
    bool Dispose(IQuarnBaseObject* obj) override;
    bool StoreProjectPointer(BinaryFile& file, IQuarnBaseObject* obj) override;
    bool RecallProjectPointer(BinaryFile& file, IQuarnBaseObject*& obj, int type) override;

    // The number the last RecallProjectPointer read (0 for none).
    int32_t LastRecalledId() const { return m_lastRecalledId; }
    // Gives an object made in place of one whose record did not read (obj,
    // from CreateObject) that object's number in the record last read and
    // its place among the objects, so that every object keeps its number.
    void PlaceAsRecalled(IQuarnBaseObject* obj, int32_t id);

    int NumberOfObjects() const { return static_cast<int>(m_objects.size()); }
    IQuarnBaseObject* Object(int i) const;

    // Record: u32 count, then per object a chunk holding its type, its name
    // and the object's own record. An object whose type is unknown or whose
    // record fails is logged and left out; the others come back.
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file);

private:
    std::vector<IQuarnBaseObject*> m_objects;
    // Objects by their number in the record last read (null where one failed).
    std::vector<IQuarnBaseObject*> m_recalled;
    // How many objects the manager held before that record was read.
    size_t m_recallBase = 0;
    int32_t m_lastRecalledId = 0;
};

extern const ObjectTypeInfo* const EngineeringManagerObject;

// The case's engineering manager, built (and registered as the case's manager
// "EngineeringManager") when missing; null without a case.
EngineeringManager* CaseEngineeringManager(Document* doc);
