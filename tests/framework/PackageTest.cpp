// The property package: its matrix of phase by major property, the late
// references resolved against it, finishing, restarts, vector requests
// through the matrix, the release helper and the debug print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTest.h"
#include "flash/FlashManagerRelease.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RegProp.h"
#include "nexum/MainThread.h"
#include "oswin/ComObject.h"
#include "support/FileBytes.h"

using testsupport::ReadBytes;

using namespace FenwixEnums;

namespace {

// A property that counts the package's calls and gives one value per
// component: element i is 10 * (i + 1).
class CountingProperty : public Property {
public:
    // Counting in the constructor and destructor covers UnreadyProperty too, so s_live is the
    // number of test properties alive in any package.
    explicit CountingProperty(RegProp* r) : Property(r) { ++s_live; }
    ~CountingProperty() override { --s_live; }

    // The base call stores the manager and the package, which the finishing test reads back
    // through the getters.
    void InitializeProperty(ComponentManager* cm, PropertyPackage* package) override {
        Property::InitializeProperty(cm, package);
        ++initialized;
    }
    void FinalizeProperty() override {
        Property::FinalizeProperty();
        ++finalized;
    }
    void ReinitializeProperty() override { ++reinitialized; }
    // The result lies in the property's own vector, which must be allocated for the component
    // count before it is filled. With three components it holds 10, 20, 30.
    double* VectorCalc(PropertyInfo* info) override {
        AllocateVector(info->GetNC());
        for (int i = 0; i < info->GetNC(); ++i) GetVector()[i] = 10.0 * (i + 1);
        return GetVector();
    }

    int initialized = 0;
    int finalized = 0;
    int reinitialized = 0;
    static int s_live;
};
int CountingProperty::s_live = 0;

// Never ready: finishing a package that holds it fails.
class UnreadyProperty : public CountingProperty {
public:
    explicit UnreadyProperty(RegProp* r) : CountingProperty(r) { SetReady(false); }
};

// The list ends at the null pointer. Entry 0 names a class, entry 1 a matrix cell by phase and
// major property; the leading @ marks the late kind. The positions are the indices later passed to
// GetDependency.
const char* const kNeedsCpRefs[] = {"T_PkgPlain", "@Vapour,Cp", nullptr};

class PackageTest : public HostTest {
protected:
    // The packages are locals of the test bodies and are gone by now. No test deletes a property
    // itself, so a count other than zero means a package did not destroy what was built into it.
    void TearDown() override {
        HostTest::TearDown();
        EXPECT_EQ(CountingProperty::s_live, 0) << "properties left alive";
    }

    // As members these are registered when the fixture is constructed, before the test body builds
    // anything by name.
    RegisterProperty<CountingProperty> r_Plain{"T_PkgPlain"};
    RegisterProperty<CountingProperty> r_NeedsCp{"T_PkgNeedsCp", kNeedsCpRefs};
    RegisterProperty<UnreadyProperty> r_Unready{"T_PkgUnready"};
};

// The cast holds only for the class names registered in the fixture, all of which derive from
// CountingProperty.
CountingProperty* Build(PropertyPackage& package, const char* className) {
    return static_cast<CountingProperty*>(BuildProperty(&package, className, nullptr));
}

TEST_F(PackageTest, MatrixIsCreatedOnFirstUseAndIgnoresCellsOutsideIt) {
    PropertyPackage package("m");
    EXPECT_EQ(package.GetMajorProp(Vapour, Cp), nullptr);
    CountingProperty* p = Build(package, "T_PkgPlain");
    package.SetMajorProp(Liquid2, KValue, p);
    EXPECT_EQ(package.GetMajorProp(Liquid2, KValue), p);
    EXPECT_EQ(package.GetMajorProp(Liquid1, KValue), nullptr);
    // Row 10 exists; anything beyond the 11 x 38 matrix is refused.
    package.SetMajorProp(static_cast<Phases>(10), UserProperty7, p);
    // The same property now sits in two cells, yet the count at teardown must still come to zero:
    // cells refer to a property and do not own it.
    EXPECT_EQ(package.GetMajorProp(static_cast<Phases>(10), UserProperty7), p);
    package.SetMajorProp(static_cast<Phases>(11), Cp, p);
    package.SetMajorProp(Vapour, NumberOfMajorProperties, p);
    package.SetMajorProp(static_cast<Phases>(-1), Cp, p);
    EXPECT_EQ(package.GetMajorProp(static_cast<Phases>(11), Cp), nullptr);
    EXPECT_EQ(package.GetMajorProp(Vapour, NumberOfMajorProperties), nullptr);
    EXPECT_EQ(package.GetMajorProp(static_cast<Phases>(-1), Cp), nullptr);
}

TEST_F(PackageTest, FindMajorResolvesLateNamesAndExplainsFailures) {
    PropertyPackage package("late");
    CountingProperty* k = Build(package, "T_PkgPlain");
    package.SetMajorProp(Liquid1, KValue, k);
    // The enumerators are Liquid1 and KValue, so the match ignores case.
    EXPECT_EQ(package.FindMajor("@LIQUID1,KVALUE"), k);

    // Each case gets one step further than the one before: no comma, an unknown phase, a known
    // phase with an unknown property, and valid words whose cell is empty.
    const struct {
        const char* name;
        const char* message;
    } failures[] = {
        {"@Liquid1KValue", "Bad major property dependancy format: @Liquid1KValue\n"},
        {"@Gas,KValue", "Unknown phase in property dependancy: @Gas,KValue\n"},
        {"@Liquid1,Colour", "Unknown MajorProperty in property dependancy: @Liquid1,Colour\n"},
        {"@Vapour,Cp", "Unset MajorProperty/Phase in property dependancy: @Vapour,Cp\n"},
    };
    for (const auto& f : failures) {
        // Capturing anew for each case keeps the messages apart, so every failure must print
        // exactly one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(package.FindMajor(f.name), nullptr) << f.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.message);
    }
    // Words longer than any fixed buffer are read whole.
    const std::string longPhase = "@" + std::string(500, 'v') + ",Cp";
    testing::internal::CaptureStderr();
    EXPECT_EQ(package.FindMajor(longPhase.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unknown phase in property dependancy: " + longPhase + "\n");
}

TEST_F(PackageTest, FixUpsFillLateReferencesOnceTheMatrixIsSet) {
    PropertyPackage package("fix");
    CountingProperty* needs = Build(package, "T_PkgNeedsCp");
    // Of the two references only the @ name waits; T_PkgPlain needs no fix-up.
    ASSERT_EQ(package.GetFixUps().size(), 1u);
    EXPECT_EQ(needs->GetDependency(1), nullptr);
    // Even a property that is not ready serves as a target, since resolving a reference does not
    // look at readiness.
    CountingProperty* cp = Build(package, "T_PkgUnready");
    package.SetMajorProp(Vapour, Cp, cp);
    EXPECT_TRUE(package.DoFixUps());
    EXPECT_EQ(needs->GetDependency(1), cp);
    EXPECT_TRUE(package.GetFixUps().empty());

    PropertyPackage unset("unset");
    Build(unset, "T_PkgNeedsCp");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unset.DoFixUps());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unset MajorProperty/Phase in property dependancy: @Vapour,Cp\n");
    // The list is emptied after a failure too, so setting the cell later and calling DoFixUps
    // again would find nothing left to resolve.
    EXPECT_TRUE(unset.GetFixUps().empty());
}

TEST_F(PackageTest, FinishingInitialisesOnceAndFinalisesEachPropertyNPlusOneTimes) {
    PropertyPackage package("finish");
    std::vector<CountingProperty*> props;
    for (int i = 0; i < 3; ++i) props.push_back(Build(package, "T_PkgPlain"));
    // The test only compares this pointer and never reads through it.
    auto* cm = reinterpret_cast<ComponentManager*>(&package);  // any distinct address
    EXPECT_TRUE(package.FinishPropertyPackage(cm));
    EXPECT_TRUE(package.IsUsable());
    EXPECT_EQ(package.GetComponentManager(), cm);
    for (CountingProperty* p : props) {
        EXPECT_EQ(p->initialized, 1);
        // Three properties give 3 + 1 = 4 calls each; a fourth property in the package would make
        // it five for every one of them.
        EXPECT_EQ(p->finalized, 4);
        EXPECT_EQ(p->GetPropPackage(), &package);
        EXPECT_EQ(p->GetComponentManager(), cm);
    }
    package.CmpListChangeRestart();
    for (CountingProperty* p : props) EXPECT_EQ(p->reinitialized, 1);
}

TEST_F(PackageTest, NotReadyPropertyLeavesThePackageUnusable) {
    PropertyPackage package("unready");
    CountingProperty* plain = Build(package, "T_PkgPlain");
    Build(package, "T_PkgUnready");
    package.SetMajorProp(Vapour, LnFugCoeff, plain);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(package.FinishPropertyPackage(nullptr));
    // The match is exact: the text starts with a newline and ends without one. It goes to stdout,
    // whereas the fix-up messages go to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n Property Package contains non ready property:\n T_PkgUnready");
    EXPECT_FALSE(package.IsUsable());
    PropertyInfo info(2);
    double out[2] = {-1.0, -1.0};
    // The cell holds a ready property that could answer, so the refusal comes from the state of
    // the package as a whole. The -1 left in out shows that nothing was written.
    EXPECT_FALSE(package.VectorCalcProperty(Vapour, LnFugCoeff, &info, out));
    EXPECT_EQ(out[0], -1.0);
}

TEST_F(PackageTest, VectorRequestThroughTheMatrixOnAndOffTheMainThread) {
    PropertyPackage package("vector");
    package.SetMajorProp(Vapour, LnFugCoeff, Build(package, "T_PkgPlain"));
    PropertyInfo info(3);
    for (bool offThread : {false, true}) {
        std::unique_ptr<plat::ScopedOffMainThread> guard;
        if (offThread) guard = std::make_unique<plat::ScopedOffMainThread>();
        double out[3] = {0, 0, 0};
        ASSERT_TRUE(package.VectorCalcProperty(Vapour, LnFugCoeff, &info, out)) << offThread;
        // The values have been copied from the property's vector into the caller's array; the
        // first and last elements show that the full length arrived.
        EXPECT_EQ(out[0], 10.0);
        EXPECT_EQ(out[2], 30.0);

        // No manager and no cell: false, and the caller's values stay.
        double kept[3] = {7, 8, 9};
        EXPECT_FALSE(package.VectorCalcProperty(Liquid1, LnFugCoeff, &info, kept));
        EXPECT_EQ(kept[0], 7.0);
        EXPECT_EQ(kept[2], 9.0);
        // The cell is set here, so it is the null output array that makes the request fail.
        EXPECT_FALSE(package.VectorCalcProperty(Vapour, LnFugCoeff, &info, nullptr));
    }
    // A scalar request without the property framework has no answer.
    EXPECT_EQ(package.CalcProperty(Vapour, LnFugCoeff, &info), -32767.0);
}

// A COM object that counts its references.
struct ICounted : IDispatch {
    static constexpr IID iid = GuidFrom("8F1C2D3E-4B5A-4C6D-8E7F-901A2B3C4D5E");
};
class Counted : public plat::ComObject<Counted, ICounted> {
public:
    // Reads the count without changing it, which AddRef and Release cannot do.
    ULONG Refs() const { return m_refs; }
};

TEST_F(PackageTest, ReleaseObjectReleasesOnTheMainThreadFromAnyThread) {
    // E_FAIL is negative, so a caller can tell it from a remaining reference count, which is what
    // success returns.
    EXPECT_EQ(FlashManagerRelease::ReleaseObject(nullptr), E_FAIL);
    auto* object = new Counted;
    object->AddRef();
    object->AddRef();
    // One reference from new and two from AddRef make three; this release leaves 2, and the one
    // off the main thread leaves 1.
    EXPECT_EQ(PropertyPackage::ReleaseObject(object), 2);
    {
        plat::ScopedOffMainThread guard;
        EXPECT_EQ(FlashManagerRelease::ReleaseObject(nullptr), E_FAIL);
        EXPECT_EQ(FlashManagerRelease::ReleaseObject(object), 1);
    }
    EXPECT_EQ(object->Refs(), 1u);
    // This drops the last reference, so the pointer must not be used after it.
    EXPECT_EQ(PropertyPackage::ReleaseObject(object), 0);
}

TEST_F(PackageTest, PrintWritesTheNameAndTheProperties) {
    PropertyPackage package("printed");
    CountingProperty* p = Build(package, "T_PkgPlain");
    // Sets the text printed after "Ref = "; the IP field stays blank because nothing sets it here.
    p->SetRefName("r1");
    testing::internal::CaptureStdout();
    package.Print();
    // The output is split: the package name goes to stdout, the list of properties to the file
    // named log in the host's work directory, which is read back below.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PropertyPackage: printed\n");
    EXPECT_EQ(ReadBytes(host.WorkDir() + "log"),
              "  DUzir contents:\n    Property: T_PkgPlain,\tIP = ,\tRef = r1\n");
}

}  // namespace
