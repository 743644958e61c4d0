// The host's commands that reach objects through other objects: builders,
// features, attached objects, linked paths, dimensions, choice lists and
// generic messages, driven against a small holder object made for the test.
#include <memory>
#include <string>

#include "HostProbe.h"
#include "HostTest.h"
#include "bramcore/BuilderRegistry.h"
#include "bramcore/ExpMgrView.h"
#include "bramcore/NamedPlot.h"
#include "nexum/Document.h"

namespace {

class Holder;

class HolderObjectInfoT : public ObjectTypeInfo {
public:
    HolderObjectInfoT()
        : ObjectTypeInfo("HostHolderTestObject", ViewableObject, "HostHolderTest", 0, 1, "hhold") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override;
};
HolderObjectInfoT theHolderObjectInfoT;

// Holds one child probe ("Child.0", made by AttachNewObject), one linked
// object ("Link.0", set by AttachObject), a vector "Points.0.i" of three
// values and a choice list for "Mode.0".
class Holder : public Viewable {
public:
    Holder(Viewable* owner, const char* name) : Viewable(owner, &theHolderObjectInfoT) {
        SetName(name ? name : "");
        AddModes();
    }
    explicit Holder(ObjectInstanceInfo& info) : Viewable(info) { AddModes(); }
    ~Holder() override {
        delete m_curve;
        delete m_child;
        m_modes->Release();
    }

    Viewable* AttachedObject(const VarDescription& vd) override {
        if (vd.VariableIs("Child") && vd.Number() == 0) return m_child;
        if (vd.VariableIs("Link") && vd.Number() == 0) return m_link;
        return Viewable::AttachedObject(vd);
    }
    bool AttachObject(Viewable* obj, const VarDescription& vd) override {
        if (!vd.VariableIs("Link") || !obj->IsA(plat::HostProbeType())) return false;
        if (m_link) m_link->RemoveDeathPostee(this);
        m_link = obj;
        obj->AddDeathPostee(this);
        return true;
    }
    void DisconnectDeadObject(Viewable* dead) override {
        if (dead == m_link) m_link = nullptr;
    }
    Viewable* AttachNewObject(const VarDescription& vd, const Text& name) override {
        if (!vd.VariableIs("Child") || m_child || name.IsEmpty()) return nullptr;
        m_child = new plat::HostProbe(this, name);
        return m_child;
    }
    void Dimensions(const VarDescription& vd, DimInfo& dims) override {
        if (vd.VariableIs("Points")) dims.AddDim(3);
    }
    double Value(const VarDescription& vd) override {
        if (vd.VariableIs("Points") && vd.Offset(1) >= 0 && vd.Offset(1) < 3) return 10.0 * vd.Offset(1);
        return Viewable::Value(vd);
    }
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override {
        if (info.VariableIs("Mode")) return m_modes;
        return Viewable::GetEnumInfo(info);
    }
    bool GenMessage(MessageInfo& info) override {
        if (info.kind == 4 && info.text == "Modes") {
            info.enumResult = m_modes;
            return true;
        }
        if (info.kind == 6 && info.text == "Curve") {
            if (!m_curve) {
                m_curve = new NamedPlot(this, NamedPlot::XY, "Curve");
                m_curve->AddDataSet(0, "Points.0.[]", "Points.0.[]", "points", GetColourID(0), 0, 1);
            }
            info.object = m_curve->GetPlotObject();
            return true;
        }
        return Viewable::GenMessage(info);
    }

private:
    void AddModes() {
        m_modes->AddEntry(0, "Off");
        m_modes->AddEntry(1, "On");
    }

    plat::HostProbe* m_child = nullptr;
    NamedPlot* m_curve = nullptr;
    Viewable* m_link = nullptr;
    VarEnumInfo* m_modes = new VarEnumInfo();
};

Viewable* HolderObjectInfoT::CreateInstanceForRecall(ObjectInstanceInfo& info) {
    return new Holder(info);
}

// A type whose creator ignores the case it is given.
class StrayObjectInfoT : public ObjectTypeInfo {
public:
    StrayObjectInfoT()
        : ObjectTypeInfo("HostStrayTestObject", ViewableObject, "HostStrayTest", 0, 1, "hstray") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        return new Holder(nullptr, info.name.c_str());
    }
};
StrayObjectInfoT theStrayObjectInfoT;

Viewable* BuildHolder(Viewable* parent, const char* name) {
    return new Holder(parent, name);
}

class HostCommandsTest : public HostTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(_add_ViewableBuilderFnc("HostHolderTestManager", &BuildHolder));
        ASSERT_TRUE(
            _add_FeatureInfo("HostHolderTestFeature", "Holder", "Test", &theHolderObjectInfoT, &BuildHolder));
        HostTest::SetUp();
    }
    void TearDown() override {
        HostTest::TearDown();
        plat::RemoveBuilder("HostHolderTestManager");
        plat::RemoveFeature("HostHolderTestFeature");
    }
};

TEST_F(HostCommandsTest, BuildAndFeatureCreateCaseOwnedObjects) {
    ASSERT_TRUE(
        Run("build HostHolderTestManager m\n"
            "build HostHolderTestManager m2\n"
            "feature HostHolderTestFeature f\n"
            "feature HostHolderTestFeature g Named\n"
            "expect text f Name.0 \"f\"\n"
            "expect text g Name.0 \"Named\"\n"
            "build NoSuchBuilder x\n"
            "expect error BuilderNotRegistered NoSuchBuilder\n"
            "feature NoSuchFeature y\n"
            "expect error FeatureNotRegistered NoSuchFeature\n"
            "expect noerror\n"))
        << host.Output();
    // A case has one manager per builder.
    EXPECT_EQ(host.Alias("m"), host.Alias("m2"));
    EXPECT_EQ(Doc()->GetManager("HostHolderTestManager"), host.Alias("m"));
    auto* features = dynamic_cast<ExpMgrView*>(Doc()->GetManager("FeatureManager"));
    ASSERT_NE(features, nullptr);
    ASSERT_EQ(features->NumberOfExperiments(), 2);
    EXPECT_EQ(features->Experiment(0), host.Alias("f"));
    EXPECT_EQ(features->FeatureName(1).str(), "HostHolderTestFeature");
    EXPECT_TRUE(Doc()->Owns(host.Alias("g")));
    EXPECT_EQ(host.Alias("x"), nullptr);
    EXPECT_EQ(host.Alias("y"), nullptr);
}

// An object the case would not own is refused rather than left to leak.
TEST_F(HostCommandsTest, CreateRefusesAnObjectMadeOutsideTheCase) {
    ASSERT_TRUE(
        Run("create HostStrayTest s\n"
            "expect error HostObjectOutsideCase HostStrayTest\n"
            "expect noerror\n"))
        << host.Output();
    EXPECT_EQ(host.Alias("s"), nullptr);
}

TEST_F(HostCommandsTest, LinkedPathsReachAttachedObjects) {
    ASSERT_TRUE(
        Run("create HostHolderTest h\n"
            "attachnew h Child.0 kid k\n"
            "attachnew h Child.0 twin t\n"  // refused: the holder has its child
            "set h Child.0/:Temperature.0 80\n"
            "expect value k :Temperature.0 80\n"
            "expect value h Child.0/:Temperature.0 80\n"
            "expect text h Child.0/Name.0 \"kid\"\n"
            "obj k2 = h Child.0\n"
            "create HostProbe p\n"
            "attach h Link.0 p\n"
            "attach h Link.0 h\n"  // refused: not a probe
            "set h Link.0/:Temperature.0 -10\n"
            "expect value p :Temperature.0 -10\n"))
        << host.Output();
    EXPECT_EQ(host.Alias("k2"), host.Alias("k"));
    EXPECT_EQ(host.Alias("t"), nullptr);
    EXPECT_NE(host.Output().find("attachnew Child.0: nothing attached"), std::string::npos) << host.Output();
    EXPECT_NE(host.Output().find("attach Link.0 h: refused"), std::string::npos) << host.Output();
    // A path that leads to no object stops the script.
    EXPECT_FALSE(Run("obj none = h Other.0\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptUnknownVariable");
    EXPECT_EQ(host.Alias("none"), nullptr);

    // The linked probe dies; the link and the alias go, the path no longer resolves.
    ASSERT_TRUE(Run("send p Delete\n"));
    EXPECT_EQ(host.Alias("p"), nullptr);
    EXPECT_FALSE(Run("get h Link.0/:Temperature.0\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptNoObject");
}

TEST_F(HostCommandsTest, DimensionsChoicesAndGenericMessages) {
    ASSERT_TRUE(
        Run("create HostHolderTest h\n"
            "dims h Points.0\n"
            "dims h Name.0\n"
            "expect value h Points.0.2 20\n"
            "enum h Mode.0\n"
            "genmsg h 4 Modes\n"
            "genmsg h 4 Unknown\n"
            "genmsg h 6 Curve\n"))
        << host.Output();
    const std::string& out = host.Output();
    EXPECT_NE(out.find("dims h Points.0 = 1 0..2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("dims h Name.0 = 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("enum h Mode.0 = 0 Off | 1 On\n"), std::string::npos) << out;
    EXPECT_NE(out.find("genmsg h 4 Modes = 0 Off | 1 On\n"), std::string::npos) << out;
    EXPECT_NE(out.find("genmsg h 4 Unknown: not handled\n"), std::string::npos) << out;
    EXPECT_NE(out.find("genmsg h 6 Curve = 1 data sets\n  set 0 \"points\"\n    0 0\n    10 10\n    20 20\n"),
              std::string::npos)
        << out;
    // A choice list of a variable the object does not have stops the script.
    EXPECT_FALSE(Run("enum h Other.0\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptUnknownVariable");
}

}  // namespace
