// The property framework's flash control as a fluid package reaches it:
// through the property manager's flash interface. Its values start at the
// library defaults, it keeps what the library's flash settings write, and it
// refuses what no flash could use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostTest.h"
#include "calvex/FlashControl.h"
#include "calvex/PropertyIds.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/CalvexApi.h"
#include "flash/FlashControl.h"
#include "framework/COMPropertyMaps.h"

using FC = FlashControl;

namespace {

// Looks a property id up by name, so the tests carry no numeric ids except the deliberately odd
// ones they expect to be refused.
int Id(const char* name) {
    return calvex::FindPropertyId(name);
}

// Each test gets a fresh registry and property manager. The live COM count is taken before either
// is created and compared after both are released, so a test that forgets to release an interface
// it got from Reach() fails in TearDown.
class CalvexFlashControlTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_live = plat::ComLiveTotal();
        ASSERT_EQ(CoCreateInstance(CLSID_PropertyEnumerationRegistry, nullptr, 23,
                                   IPropertyEnumerationRegistry::iid, reinterpret_cast<void**>(&m_registry)),
                  S_OK);
        SetCOMPropertyEnumerationRegistry(m_registry);
        ASSERT_EQ(CoCreateInstance(CLSID_CalvexPropertyManager, nullptr, 23, ICalvexPropertyManager::iid,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        // Anything logged during set-up is dropped here, so the ExpectErrors checks see only what
        // the test itself caused.
        plat::HostLog().Clear();
    }
    void TearDown() override {
        // The count below is meaningful only once the manager, the registry's global registration
        // and the fixture's own registry reference are all gone, hence the comparison comes last.
        manager->Release();
        SetCOMPropertyEnumerationRegistry(nullptr);
        m_registry->Release();
        EXPECT_EQ(plat::ComLiveTotal(), m_live);
        HostTest::TearDown();
    }

    // The way a fluid package's set-up reaches it: the manager's flash
    // interface, the flash object, IFlashControl; each step's interface released.
    IFlashControl* Reach() {
        // The caller owns the returned reference and must release it; null comes back if a step
        // yields no interface. EXPECT is used rather than ASSERT because a gtest ASSERT can't
        // return from a function with a non-void result.
        ICalvexPropertyManagerFlash* flashFace = nullptr;
        EXPECT_EQ(
            manager->QueryInterface(ICalvexPropertyManagerFlash::iid, reinterpret_cast<void**>(&flashFace)),
            S_OK);
        if (!flashFace) return nullptr;
        IDispatch* flashObject = nullptr;
        EXPECT_EQ(flashFace->get_FlashObject(&flashObject), S_OK);
        // Released before the null check, so the early return leaks nothing.
        flashFace->Release();
        if (!flashObject) return nullptr;
        IFlashControl* control = nullptr;
        EXPECT_EQ(flashObject->QueryInterface(IFlashControl::iid, reinterpret_cast<void**>(&control)), S_OK);
        flashObject->Release();
        return control;
    }
    const calvex::FlashSettings& Settings() {
        // Goes past IFlashControl to the stored settings, so a test can tell what was really kept
        // from what the interface reports.
        return static_cast<calvex::PropertyManager*>(manager)->GetFlashControl()->Settings();
    }

    ICalvexPropertyManager* manager = nullptr;

private:
    IPropertyEnumerationRegistry* m_registry = nullptr;
    long m_live = 0;
};

TEST_F(CalvexFlashControlTest, OnePerManagerStartingAtTheLibraryDefaults) {
    IFlashControl* control = Reach();
    ASSERT_NE(control, nullptr);
    IFlashControl* again = Reach();
    // Pointer identity is compared, yet both calls handed out a reference, so each is released
    // separately.
    EXPECT_EQ(again, control) << "one flash control per property manager";
    again->Release();

    int n = 0;
    double v = 0.0;
    EXPECT_EQ(control->get_MaximumNumberOfIterations(&n), S_OK);
    EXPECT_EQ(n, 100);
    EXPECT_EQ(control->get_MaximumNumberOfEquilibriumPhases(&n), S_OK);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(control->get_StabilityTestMethod(&n), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(control->get_AbsoluteTolerance(&v), S_OK);
    EXPECT_EQ(v, 1e-12);
    EXPECT_EQ(control->get_RelativeTolerance(&v), S_OK);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(control->get_TrivialSolutionTolerance(&v), S_OK);
    EXPECT_EQ(v, 5e-5);

    struct Row {
        const char* name;
        // In the order GetVariable and PutVariable use: initial, minimum, maximum, step,
        // tolerance. For Temperature that is 423, from 2 to 3000, step 70, tolerance 1e-7.
        double fields[5];
    };
    // Marks an empty field. PhaseFraction and Entropy are empty throughout but still have a
    // record, so GetVariable answers S_OK for them, unlike the ids tried further down.
    constexpr double E = -32767.0;
    const Row rows[] = {
        {"Pressure", {100.0, 1e-4, 320000.0, 1.2, 1e-4}},
        {"Temperature", {423.0, 2.0, 3000.0, 70.0, 1e-7}},
        {"PhaseFraction", {E, E, E, E, E}},
        {"Enthalpy", {E, E, E, E, 1e-4}},
        {"Entropy", {E, E, E, E, E}},
        {"StablePhaseCriterion", {E, E, E, E, 1e-5}},
    };
    for (const Row& r : rows) {
        // Zeroed for each row, so an output left unwritten can't pass on the previous row's value.
        double f[5] = {};
        ASSERT_EQ(control->GetVariable(Id(r.name), &f[0], &f[1], &f[2], &f[3], &f[4]), S_OK) << r.name;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i], r.fields[i]) << r.name << ' ' << i;
    }
    // Ids without a record, and a null out.
    double f[5] = {};
    for (int id : {Id("ZFactor"), -32767, 0, 9999}) {
        EXPECT_EQ(control->GetVariable(id, &f[0], &f[1], &f[2], &f[3], &f[4]), E_INVALIDARG) << id;
        EXPECT_EQ(control->PutVariable(id, 1, 2, 3, 4, 5), E_INVALIDARG) << id;
    }
    // The id is valid here, so the null pointer alone decides the result.
    EXPECT_EQ(control->GetVariable(Id("Pressure"), nullptr, &f[1], &f[2], &f[3], &f[4]), E_POINTER);
    EXPECT_EQ(control->get_MaximumNumberOfIterations(nullptr), E_POINTER);
    control->Release();
}

// A library flash settings object answers the same whether the framework's
// flash control stands behind it or not.
TEST_F(CalvexFlashControlTest, TheLibrarySettingsAnswerTheSameWithOrWithoutIt) {
    IFlashControl* control = Reach();
    FC attached;
    attached.SetCOMFlashControl(control);
    // The settings object holds its own reference, so the test can give up its own before the
    // comparison.
    control->Release();
    FC alone;
    for (int code = 0; code <= 25; ++code) {
        const auto c = static_cast<FC::QnFlashControl>(code);
        // These three codes are left out of the comparison; the other codes from 0 to 25 must
        // agree exactly.
        if (code == FC::MaxLiqPhases || code == FC::VTolerance || code == FC::TrivialKTol) continue;
        EXPECT_EQ(attached.GetControlVariable(c, 0), alone.GetControlVariable(c, 0)) << code;
    }
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(CalvexFlashControlTest, KeepsWhatTheLibrarySettingsWrite) {
    IFlashControl* control = Reach();
    {
        // The inner block destroys the settings object, and with it its reference, before the test
        // releases the control.
        FC fc(1);
        fc.SetCOMFlashControl(control);
        // PutVariable takes all five fields at once, so changing one value must carry the other
        // four along: only the maximum goes from 320000 to 5000.
        fc.setPMax(5000.0);
        EXPECT_EQ(fc.getPMax(0), 5000.0);
        double f[5] = {};
        ASSERT_EQ(control->GetVariable(Id("Pressure"), &f[0], &f[1], &f[2], &f[3], &f[4]), S_OK);
        EXPECT_EQ(f[0], 100.0);
        EXPECT_EQ(f[1], 1e-4);
        EXPECT_EQ(f[2], 5000.0);
        EXPECT_EQ(f[3], 1.2);
        EXPECT_EQ(f[4], 1e-4);

        // The enthalpy record has only a tolerance by default; its four empty fields must come
        // through the write still empty, not as zeros.
        fc.setHTolerance(0.01);
        const calvex::FlashVariableRecord& h = Settings().enthalpy;
        EXPECT_EQ(h.tolerance, 0.01);
        EXPECT_EQ(h.initial, -32767.0);
        EXPECT_EQ(h.minimum, -32767.0);
        EXPECT_EQ(h.maximum, -32767.0);
        EXPECT_EQ(h.step, -32767.0);
        EXPECT_EQ(fc.getHTolerance(0), 0.01);
        EXPECT_EQ(Settings().pressure.maximum, 5000.0) << "the other records stay";

        fc.setMaxIter(40);
        fc.setStabTest(FC::Extensive);
        fc.setTTolerance(1e-9);
        fc.setStableTolerance(1e-6);
        EXPECT_EQ(Settings().maxIterations, 40);
        EXPECT_EQ(Settings().stabilityTestMethod, 3);
        EXPECT_EQ(Settings().temperature.tolerance, 1e-9);
        EXPECT_EQ(Settings().stablePhaseCriterion.tolerance, 1e-6);

        // Back to the library defaults through the same path.
        fc.Reset(1);
        EXPECT_EQ(Settings().pressure.maximum, 320000.0);
        EXPECT_EQ(Settings().enthalpy.tolerance, 1e-4);
        EXPECT_EQ(Settings().maxIterations, 100);
        EXPECT_EQ(Settings().stabilityTestMethod, 1);

        // Copies share the one flash control and each holds a reference.
        const long live = plat::ComLiveTotal();
        {
            // Covers both copy construction and assignment over an existing object. The write
            // through the second copy shows up in the same settings, and the live count must be
            // back where it was once both are destroyed.
            FC first(fc);
            FC second;
            second = first;
            second.setMaxPhases(2);
            EXPECT_EQ(Settings().maxEquilibriumPhases, 2);
        }
        EXPECT_EQ(plat::ComLiveTotal(), live);
        EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    }
    control->Release();
}

TEST_F(CalvexFlashControlTest, RefusesSettingsNoFlashCouldUse) {
    IFlashControl* control = Reach();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Together with the accepted values at the end, this fixes the phase limit to 1 through 3.
    // Tolerances may be zero, as the relative default is, but not negative or NaN; NaN needs its
    // own check because it compares false with everything.
    EXPECT_EQ(control->put_MaximumNumberOfIterations(0), E_INVALIDARG);
    EXPECT_EQ(control->put_MaximumNumberOfEquilibriumPhases(0), E_INVALIDARG);
    EXPECT_EQ(control->put_MaximumNumberOfEquilibriumPhases(4), E_INVALIDARG);
    EXPECT_EQ(control->put_StabilityTestMethod(7), E_INVALIDARG);
    EXPECT_EQ(control->put_StabilityTestMethod(-1), E_INVALIDARG);
    EXPECT_EQ(control->put_AbsoluteTolerance(-1e-6), E_INVALIDARG);
    EXPECT_EQ(control->put_RelativeTolerance(nan), E_INVALIDARG);
    EXPECT_EQ(control->put_TrivialSolutionTolerance(-1.0), E_INVALIDARG);
    // One bad field is enough to refuse the record: only the minimum is NaN, and it still reads 2
    // afterwards.
    EXPECT_EQ(control->PutVariable(Id("Temperature"), 300.0, nan, 400.0, 10.0, 1e-6), E_INVALIDARG);
    EXPECT_EQ(Settings().maxIterations, 100);
    EXPECT_EQ(Settings().maxEquilibriumPhases, 3);
    EXPECT_EQ(Settings().stabilityTestMethod, 1);
    EXPECT_EQ(Settings().temperature.minimum, 2.0);

    // The library's settings report the refusal and keep the status.
    FC fc(1);
    fc.SetCOMFlashControl(control);
    // The setter's result isn't looked at here; the refusal shows in the host log, while the
    // status stays LibraryDefault and the value 3.
    fc.setMaxPhases(5);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"FlashControl-put_MaximumNumberOfEquilibriumPhasesFailed"}));
    EXPECT_EQ(fc.GetMaxPhasesStatus(), FC::LibraryDefault);
    EXPECT_EQ(fc.getMaxPhases(0), 3);

    // The lowest accepted values, just above the refused 0 phases and method -1.
    EXPECT_EQ(control->put_MaximumNumberOfEquilibriumPhases(1), S_OK);
    EXPECT_EQ(control->put_StabilityTestMethod(0), S_OK);
    EXPECT_EQ(Settings().maxEquilibriumPhases, 1);
    EXPECT_EQ(Settings().stabilityTestMethod, 0);
    control->Release();
}

}  // namespace
