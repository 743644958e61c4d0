#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"
#include "nexum/Variables.h"
#include "nexum/Viewable.h"

namespace {

class ThermoObjectInfoT : public ObjectTypeInfo {
public:
    ThermoObjectInfoT() : ObjectTypeInfo("VwThermoObject", ViewableObject, "Thermo", 0, 1, "thermo") {}
};
ThermoObjectInfoT theThermoObjectInfoT;
const ObjectTypeInfo* const VwThermoObject = &theThermoObjectInfoT;

class SubThermoObjectInfoT : public ObjectTypeInfo {
public:
    SubThermoObjectInfoT()
        : ObjectTypeInfo("VwSubThermoObject", VwThermoObject, "SubThermo", 0, 1, "subthrm") {}
};
SubThermoObjectInfoT theSubThermoObjectInfoT;
const ObjectTypeInfo* const VwSubThermoObject = &theSubThermoObjectInfoT;

// A small host object with one temperature variable (type 1, number 200),
// kept in kelvin and shown in degrees Celsius.
class Thermo : public Viewable {
public:
    explicit Thermo(Viewable* owner, const ObjectTypeInfo* type = VwThermoObject) : Viewable(owner, type) {}
    double tK = 300.0;

    double Value(const VarDescription& vd) override {
        if (vd.Type() == 1 && vd.Number() == 200) return plat::IsEmptyValue(tK) ? tK : tK - 273.15;
        return Viewable::Value(vd);
    }
    void Specify(const VarDescription& vd, double v) override {
        if (vd.Type() == 1 && vd.Number() == 200) {
            tK = plat::IsEmptyValue(v) ? v : v + 273.15;
            return;
        }
        Viewable::Specify(vd, v);
    }
};

// Records which objects died, in order, by the labels the test gave them:
// a dying object is matched by its address while it is still alive, and a
// freed address is never compared afterwards.
struct Watcher : ViewableDeathPostee {
    // Watches v under label (once, however often it is called).
    void Watch(Viewable* v, const std::string& label) {
        labels[v] = label;
        v->AddDeathPostee(this);
    }
    std::map<const Viewable*, std::string> labels;
    std::vector<std::string> dead;
    void DisconnectDeadObject(Viewable* v) override {
        const auto it = labels.find(v);
        dead.push_back(it == labels.end() ? std::string("unlabelled") : it->second);
        if (it != labels.end()) labels.erase(it);
    }
};

// Records its own destruction.
struct Tracked : Viewable {
    Tracked(Viewable* owner, std::vector<std::string>* log, const char* name)
        : Viewable(owner, VwThermoObject), m_log(log) {
        SetName(name);
    }
    ~Tracked() override { m_log->push_back(GetName().str()); }
    std::vector<std::string>* m_log;
};

class ViewableTest : public ::testing::Test {
protected:
    void SetUp() override { plat::HostLog().Clear(); }
    void TearDown() override { plat::DeleteMarkedObjects(); }
    Document doc;
};

VarDescription Var(const char* path) {
    VarDescription vd;
    EXPECT_TRUE(plat::ParseVarPath(Text(path), vd)) << path;
    return vd;
}

}  // namespace

TEST(VarPath, ParsesSegments) {
    struct Row {
        const char* path;
        const char* name;
        int type, number, i1, i2, i3;
        bool whole1, whole2;
        const char* label;
        int links;
    };
    const int E = -32767;
    const Row rows[] = {
        {":Temperature.223.[]", "Temperature", 1, 223, E, E, E, true, false, "", 1},
        {"Temperature.201", "Temperature", E, 201, E, E, E, false, false, "", 1},  // plain names are untyped
        {":ExtraData.311.2.[].0", "ExtraData", 1519, 311, 2, E, 0, false, true, "", 1},
        {"2VCoeff.200.4", "2VCoeff", E, 200, 4, E, E, false, false, "", 1},
        {":Unheard.5.-1.7(Tc [K])", "Unheard", E, 5, -1, 7, E, false, false, "Tc [K]", 1},
        {"Link.500.3/:Pressure.202.[]", "Link", E, 500, 3, E, E, false, false, "", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        VarDescription vd = Var(r.path);
        EXPECT_EQ(vd.name, r.name);
        EXPECT_EQ(vd.Type(), r.type);
        EXPECT_EQ(vd.Number(), r.number);
        EXPECT_EQ(vd.Offset(0), r.number);
        EXPECT_EQ(vd.Offset(1), r.i1);
        EXPECT_EQ(vd.Offset(2), r.i2);
        EXPECT_EQ(vd.Offset(3), r.i3);
        EXPECT_EQ(vd.WholeRange(1), r.whole1);
        EXPECT_EQ(vd.WholeRange(2), r.whole2);
        EXPECT_EQ(vd.label, r.label);
        EXPECT_FALSE(vd.IsSelf());
        int links = 0;
        for (const VarDescription* d = &vd; d; d = d->GetNextLink()) ++links;
        EXPECT_EQ(links, r.links);
        EXPECT_EQ(vd.Path(), r.path);
    }
    VarDescription link = Var("Link.500.3/:Pressure.202.[]");
    ASSERT_NE(link.GetNextLink(), nullptr);
    EXPECT_EQ(link.GetNextLink()->Type(), 2);
    VarDescription copy = link;  // a copy owns its own chain
    EXPECT_NE(copy.GetNextLink(), link.GetNextLink());
    EXPECT_EQ(copy.Path(), link.Path());

    EXPECT_TRUE(Var(".").IsSelf());
    EXPECT_EQ(Var(".").flags, VarDescription::SelfFlag);
    EXPECT_TRUE(Var("./Name.0").IsSelf());
    EXPECT_TRUE(Var("Name.0").VariableIs("Name"));
    EXPECT_FALSE(Var("Name.0").VariableIs("name"));  // exact comparison
}

TEST(VarPath, ObjectVariablesAndTypeCodes) {
    // A registered type name, with or without its "Object" suffix.
    EXPECT_EQ(Var("VwThermo.100").objectType, VwThermoObject);
    EXPECT_EQ(Var(":VwThermoObject.100").objectType, VwThermoObject);
    EXPECT_EQ(Var("Temperature.1").objectType, nullptr);

    plat::SetVarTypeCode("Flowish", 4242);
    EXPECT_EQ(Var(":Flowish.1").Type(), 4242);
    plat::ClearVarTypes();  // back to the seed
    EXPECT_EQ(Var(":Flowish.1").Type(), -32767);
    EXPECT_EQ(Var(":Viscosity.201").Type(), 1008);
    EXPECT_EQ(Var(":MassDensity.202").Type(), 1012);

    // The table shipped with the host holds the same codes.
    ASSERT_TRUE(plat::LoadVarTypes(PHASELIB_SOURCE_DATA "/host/vartypes.txt"));
    for (auto [name, code] : std::vector<std::pair<const char*, int>>{{"Temperature", 1},
                                                                      {"Pressure", 2},
                                                                      {"Enthalpy", 7},
                                                                      {"Entropy", 8},
                                                                      {"Viscosity", 1008},
                                                                      {"MassDensity", 1012},
                                                                      {"ExtraData", 1519}})
        EXPECT_EQ(plat::VarTypeCode(name), code) << name;
}

TEST(VarPath, BadPathsReportWhere) {
    struct Row {
        const char* path;
        int column;
    };
    const Row rows[] = {
        {"", 1},      {"Name", 5},     {"Name.", 6}, {"Name.x", 6}, {":.3", 2},           {"A.1.2.3.4.5", 11},
        {"A.1.[", 5}, {"A.1(open", 4}, {"A.1/", 4},  {"A.1 B", 4},  {"A.99999999999", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        plat::HostLog().Clear();
        VarDescription vd;
        EXPECT_FALSE(plat::ParseVarPath(Text(r.path), vd));
        EXPECT_FALSE(vd.IsValid());
        EXPECT_EQ(vd.Type(), -32767);
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "BadVarPath");
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->args.size(), 2u);
        EXPECT_EQ(std::get<std::string>(e->args[0]), r.path);
        EXPECT_EQ(std::get<int64_t>(e->args[1]), r.column);
    }
}

TEST(VarEnum, ReferenceCountedListWithHiddenEntries) {
    VarEnumInfo* list = new VarEnumInfo();
    EXPECT_EQ(list->RefCount(), 1);
    list->AddEntry(10, "a");
    list->AddEntry(20, "b", 3);
    list->AddEntry(30, "c");
    list->SetHidden(1);
    list->SetHidden(7);  // outside: ignored
    EXPECT_EQ(list->Length(), 3);
    EXPECT_EQ(list->Entry(3), nullptr);
    EXPECT_EQ(list->Entry(-1), nullptr);
    EXPECT_TRUE(list->Entry(1)->hidden);
    EXPECT_EQ(list->Entry(1)->flag, 3);
    std::vector<int> seen;
    list->Reset();
    while (const VarEnumEntry* e = list->Next()) seen.push_back(e->value);
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
    list->AddRef();
    list->Release();
    EXPECT_EQ(list->Length(), 3);  // still alive with one reference
    list->Release();               // deleted here; the sanitizer checks it
}

TEST(VarEnum, DimensionsGiveInclusiveRanges) {
    DimInfo dims;
    dims.AddDim(20);
    dims.AddDim(0, 2);    // a list of 2 groups plus the empty row for a new one
    dims.AddDim(-32767);  // an unknown size is empty
    ASSERT_EQ(dims.Count(), 3);
    EXPECT_EQ(dims.Size(0), 20);
    EXPECT_EQ(dims.High(0), 19);
    EXPECT_EQ(dims.Size(1), 3);
    EXPECT_EQ(dims.Size(2), 0);
    EXPECT_EQ(dims.Size(3), 0);
}

TEST_F(ViewableTest, HostEnumerationsFromTheTable) {
    const std::string path = ::testing::TempDir() + "c1_enums.txt";
    {
        std::ofstream out(path);
        out << "# comment\n"
            << "VwThermoObject :Enum 300: First | Second|Third\r\n"
            << "VwThermo 105 200: x|y\n"
            << "broken line without number\n";
    }
    ASSERT_TRUE(plat::LoadEnums(path));
    std::remove(path.c_str());
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Debug, "BadEnumLine"), 1);

    Thermo t(&doc);
    VariableNameInfo byName = t.GetVarInfo(":Enum.300");
    VarEnumInfo* list = t.GetEnumInfo(byName);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Length(), 3);
    EXPECT_EQ(list->Entry(0)->label, "First");
    EXPECT_EQ(list->Entry(1)->label, "Second");
    EXPECT_EQ(list->Entry(2)->value, 2);

    // By type code, and inherited by a derived type.
    plat::SetVarTypeCode("Choice", 105);
    Thermo sub(&doc, VwSubThermoObject);
    VariableNameInfo byCode = sub.GetVarInfo(":Choice.200");
    ASSERT_NE(sub.GetEnumInfo(byCode), nullptr);
    EXPECT_EQ(sub.GetEnumInfo(byCode)->Entry(1)->label, "y");
    plat::ClearVarTypes();

    // No definition: the base answers null, while the variable's own list
    // exists (empty) and keeps what an object fills in.
    VariableNameInfo none = t.GetVarInfo("Nothing.1");
    EXPECT_EQ(t.GetEnumInfo(none), nullptr);
    VarEnumInfo* own = none.GetEnumInfo();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Length(), 0);
    own->AddEntry(0, "filled");
    EXPECT_EQ(t.GetVarInfo("Nothing.1").GetEnumInfo(), own);
    EXPECT_EQ(t.GetEnumInfo(none), own);
    plat::ClearEnums();
}

TEST_F(ViewableTest, TypeRegistryAndIdentity) {
    EXPECT_EQ(plat::FindTypeInfo("VwThermoObject"), VwThermoObject);
    EXPECT_EQ(plat::FindTypeInfo("vwthermoobject"), nullptr);
    for (const ObjectTypeInfo* t : {ViewableObject, StoredListObject, TwoDimPlotNTWObject, ThreeDimPlotObject,
                                    EquTriDimPlotObject, NamedPlotObject, DocumentObject})
        EXPECT_EQ(plat::FindTypeInfo(t->TypeName()), t) << t->TypeName().c_str();
    EXPECT_TRUE(VwSubThermoObject->IsA(VwThermoObject));
    EXPECT_TRUE(VwSubThermoObject->IsA(ViewableObject));
    EXPECT_FALSE(VwThermoObject->IsA(VwSubThermoObject));
    EXPECT_FALSE(VwThermoObject->IsA(nullptr));
    EXPECT_EQ(VwSubThermoObject->Level(), 2);
    EXPECT_EQ(VwThermoObject->version, 1);
    EXPECT_EQ(VwThermoObject->id, -32767);

    {
        ObjectTypeInfo dup("VwThermoObject", ViewableObject, "Other", 0, 1, "dup");
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Debug, "DuplicateTypeName"), 1);
        EXPECT_EQ(plat::FindTypeInfo("VwThermoObject"), VwThermoObject);  // the first stays
    }
    EXPECT_EQ(plat::FindTypeInfo("VwThermoObject"), VwThermoObject);
    {
        ObjectTypeInfo sep("VwSepObject", ViewableObject, "Sep", 0, 1, "sep");
        sep.AddSupportedType("SeparationType");
        EXPECT_TRUE(sep.SupportsType("SeparationType"));
        EXPECT_TRUE(sep.SupportsType("ViewableObject"));
        EXPECT_FALSE(sep.SupportsType("Other"));
    }
    EXPECT_EQ(plat::FindTypeInfo("VwSepObject"), nullptr);  // a destroyed type leaves the registry

    Thermo owner(&doc);
    Thermo t(&owner, VwSubThermoObject);
    EXPECT_EQ(t.OwnerViewable(), &owner);
    EXPECT_EQ(t.OwnerDocument(), &doc);
    EXPECT_TRUE(t.IsA(VwThermoObject));
    Thermo loose(nullptr);  // outside any case
    EXPECT_EQ(loose.OwnerDocument(), nullptr);
    loose.SetOwnerViewable(&owner);  // joins the owner's case
    EXPECT_EQ(loose.OwnerDocument(), &doc);

    PointerList found;
    doc.GetObjectManager()->GetObjectsOfType(VwThermoObject, found);
    ASSERT_EQ(found.Count(), 3);  // in creation order, derived types included
    EXPECT_EQ(found[0], &owner);
    EXPECT_EQ(found[1], &t);
    EXPECT_EQ(found[2], &loose);
    PointerList subs;
    doc.GetObjectManager()->GetObjectsOfType(VwSubThermoObject, subs);
    EXPECT_EQ(subs.Count(), 1);
    EXPECT_FALSE(ObjectManager::DoingOldStyleRecall());
}

TEST_F(ViewableTest, BaseBehaviour) {
    Thermo t(&doc);
    EXPECT_EQ(t.Value(Var("Anything.5")), -32767.0);
    t.SpecifyText(Var("Name.0"), "feed");
    EXPECT_EQ(t.GetName(), "feed");
    EXPECT_EQ(t.TextValue(Var("Name.7")), "feed");
    EXPECT_EQ(t.TextValue(Var("Other.0")), "");
    t.Specify(Var("PageNumber.0"), 4.0);
    EXPECT_EQ(t.PageNumber(), 4);
    EXPECT_EQ(t.Value(Var("PageNumber.0")), 4.0);
    t.Specify(Var("PageNumber.0"), -32767.0);  // the empty value changes nothing
    EXPECT_EQ(t.PageNumber(), 4);

    ModifyState state = ModifySpecified;
    int flag = 9;
    t.VariableStatus(Var("Name.0"), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(t.GetEDVarType(Var(":Pressure.3")), 2);
    DimInfo dims;
    t.Dimensions(Var("X.1"), dims);
    EXPECT_EQ(dims.Count(), 0);
    EXPECT_EQ(t.AttachedObject(Var(".")), &t);
    EXPECT_EQ(t.AttachedObject(Var("X.1")), nullptr);
    EXPECT_FALSE(t.AttachObject(&t, Var("X.1")));
    EXPECT_EQ(t.AttachedName(&t), "feed");
    EXPECT_EQ(t.AttachNewObject(Var("X.1"), "n"), nullptr);
    MessageInfo info;
    info.kind = 6;
    EXPECT_FALSE(t.GenMessage(info));

    // The temperature variable: degrees Celsius at the boundary, kelvin inside.
    t.Specify(Var(":Temperature.200"), 25.0);
    EXPECT_DOUBLE_EQ(t.tK, 298.15);
    EXPECT_DOUBLE_EQ(t.Value(Var(":Temperature.200")), 25.0);
    t.Specify(Var(":Temperature.200"), -32767.0);
    EXPECT_EQ(t.tK, -32767.0);
    EXPECT_EQ(t.Value(Var(":Temperature.200")), -32767.0);
    EXPECT_EQ(t.Value(Var("Temperature.200")), -32767.0);  // untyped: not the temperature

    struct Row {
        const char* command;
        bool accepted;
    };
    const Row rows[] = {{"View", true},
                        {"view", true},
                        {"CloseView", true},
                        {"CloseViewAll", true},
                        {"ViewCompact DefaultView 3", true},
                        {"killViews", true},
                        {"VIEW", false},
                        {"Open", false},
                        {"", false},
                        {"delete", false}};
    for (const Row& r : rows) EXPECT_EQ(t.Message(r.command), r.accepted) << r.command;
    const plat::LogEntry* compact = plat::HostLog().Last(plat::LogKind::View, "ViewCompact");
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(std::get<std::string>(compact->args[0]), "DefaultView 3");
    EXPECT_EQ(compact->sourceName, "feed");
    EXPECT_FALSE(t.ToBeDeleted());
}

TEST_F(ViewableTest, MemberMessagesNameTheirSource) {
    Thermo t(&doc);
    t.SetName("T-100");
    t.ErrorMsg("SomethingWrong", 3, "x");
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "SomethingWrong");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sourceType, "VwThermoObject");
    EXPECT_EQ(e->sourceName, "T-100");
    EXPECT_EQ(std::get<int64_t>(e->args[0]), 3);
    plat::Host().Answer("Sure", 2);
    EXPECT_EQ(t.ResponseMsg("Sure", 2), 2);
    EXPECT_EQ(plat::HostLog().Last(plat::LogKind::Response, "Sure")->sourceName, "T-100");
    plat::Host().Reset();
}

TEST_F(ViewableTest, DeleteIsDeferredToTheOutermostHostCall) {
    std::vector<std::string> died;
    Watcher watcher;
    auto* a = new Tracked(&doc, &died, "a");
    auto* b = new Tracked(&doc, &died, "b");
    auto* c = new Tracked(a, &died, "c");
    watcher.Watch(a, "a");
    watcher.Watch(a, "a");  // no duplicates
    watcher.Watch(b, "b");
    watcher.Watch(c, "c");
    {
        plat::HostCallScope outer;
        {
            plat::HostCallScope inner;
            EXPECT_TRUE(b->Message("Delete"));
            EXPECT_TRUE(a->Message("SetToBeDeletedTrue"));
            EXPECT_TRUE(c->Message("Delete"));
            EXPECT_TRUE(a->Message("Delete"));  // marked once
        }
        // The inner call has returned, but the host's outermost call has not.
        EXPECT_TRUE(died.empty());
        EXPECT_TRUE(b->ToBeDeleted());
        EXPECT_EQ(plat::MarkedObjects(), (std::vector<Viewable*>{b, a, c}));
        delete c;  // deleted by someone else first: it leaves the marked list
        EXPECT_EQ(plat::MarkedObjects(), (std::vector<Viewable*>{b, a}));
    }
    EXPECT_EQ(died, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(watcher.dead, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(plat::MarkedObjects().empty());
    EXPECT_EQ(doc.GetObjectManager()->Count(), 0);
}

TEST_F(ViewableTest, PosteesThatDieOrLeaveAreNotCalled) {
    Thermo t(&doc);
    Watcher stays;
    {
        Watcher gone;
        gone.Watch(&t, "t");
        stays.Watch(&t, "t");
    }  // a postee that dies first leaves the object; the sanitizer checks it
    Watcher removed;
    removed.Watch(&t, "t");
    t.RemoveDeathPostee(&removed);
    auto* other = new Thermo(&doc);
    stays.Watch(other, "other");
    // A postee that is itself an object, dying while it watches.
    auto* watchingObject = new Thermo(&doc);
    other->AddDeathPostee(watchingObject);
    delete watchingObject;
    delete other;
    EXPECT_EQ(stays.dead, (std::vector<std::string>{"other"}));
    EXPECT_TRUE(removed.dead.empty());
}

TEST_F(ViewableTest, CloseDeletesOwnedObjectsNewestFirstAndReportsLeaks) {
    std::vector<std::string> died;
    auto* doc2 = new Document();
    auto* m = new Tracked(doc2, &died, "manager");
    auto* f = new Tracked(doc2, &died, "feature");
    auto* child = new Tracked(f, &died, "child");  // nobody deletes it
    auto* h = new Tracked(doc2, &died, "hostmade");
    doc2->AddManager(m, "ThingManager");
    doc2->Own(f);
    doc2->Own(h);
    doc2->Own(nullptr);
    EXPECT_EQ(doc2->GetManager("ThingManager"), m);
    EXPECT_EQ(doc2->GetManager("Other"), nullptr);
    EXPECT_TRUE(doc2->Owns(f));
    EXPECT_FALSE(doc2->Owns(child));

    delete doc2;
    EXPECT_EQ(died, (std::vector<std::string>{"hostmade", "feature", "manager"}));
    ASSERT_EQ(plat::HostLog().Count(plat::LogKind::Error, "Leak"), 1);
    const plat::LogEntry* leak = plat::HostLog().Last(plat::LogKind::Error, "Leak");
    EXPECT_EQ(std::get<std::string>(leak->args[0]), "VwThermoObject");
    EXPECT_EQ(std::get<std::string>(leak->args[1]), "child");
    // The leaked object is detached and still alive.
    EXPECT_EQ(child->OwnerDocument(), nullptr);
    delete child;
    EXPECT_EQ(died.back(), "child");
}

TEST_F(ViewableTest, BuildManagerGoesThroughTheHook) {
    const plat::BuildManagerHook installed = plat::SetBuildManagerHook(nullptr);
    EXPECT_EQ(doc.BuildManager("ThingManager"), nullptr);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "NoManagerBuilder"));
    plat::SetBuildManagerHook([](Document* d, const Text& name) -> Viewable* {
        return name == "ThingManager" ? new Thermo(d) : nullptr;
    });
    Viewable* built = doc.BuildManager("ThingManager");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(doc.GetManager("ThingManager"), built);
    EXPECT_TRUE(doc.Owns(built));
    EXPECT_EQ(doc.BuildManager("ThingManager"), built);  // built once
    EXPECT_EQ(doc.BuildManager("Unknown"), nullptr);
    plat::SetBuildManagerHook(installed);
    EXPECT_FALSE(pSession()->PlayingBackScript());
}
