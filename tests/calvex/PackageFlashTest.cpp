// The stand-in's flash on the packages without an equation of state: the
// ideal solution and NRTL liquids over the ideal-gas vapour, and the IFC-67
// steam package (pure water on its saturation line); and Peng-Robinson for
// both phases from its two model files, which give one package object per
// phase. Databank ids: methane 1, propane 3, n-hexane 8, toluene 16,
// benzene 17, water 19, ethanol 451.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "HostTest.h"
#include "support/SetupCompounds.h"
#include "calvex/Calvex.h"
#include "calvex/FlashEngine.h"
#include "calvex/FlashManager.h"
#include "calvex/PropertyManager.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundLoader.h"
#include "calvex_api/FlashControl.h"
#include "framework/COMPropertyMaps.h"
#include "fluidpackage/COMFPackSetup.h"
#include "host/Module.h"
#include "oswin/Bstr.h"
#include "calvex_api/CalvexApi.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

using namespace FenwixEnums;

namespace {

constexpr long kMethane = 1, kPropane = 3, kHexane = 8, kToluene = 16, kBenzene = 17, kWater = 19,
               kEthanol = 451;
constexpr double kEmptyValue = -32767.0;

class PackageFlash : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        calvex::RegisterClasses();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_cm = std::make_unique<ComponentManager>(nullptr);
    }
    void TearDown() override {
        m_flashInfo.reset();
        m_info.reset();
        m_package.reset();
        if (m_flash) m_flash->Release();
        if (m_manager) m_manager->Release();
        if (m_registry) m_registry->Release();
        m_engine.reset();
        m_thermo.reset();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // The package by its catalogue key over the components, and the engine on it.
    void Build(const std::vector<long>& ids, const char* key) {
        for (long id : ids) ASSERT_TRUE(m_cm->AddComponent(id, 0)) << id;
        m_pp = m_cm->GetPP(Text(key));
        ASSERT_NE(m_pp, nullptr) << key;
        m_thermo = std::make_unique<calvex::PackageThermo>(m_pp, m_pp, m_cm->GetCompList());
        if (m_thermo->Steam())
            m_engine = std::make_unique<calvex::SteamFlashEngine>(*m_thermo);
        else
            m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
    }
    // The library's flash driver over the stand-in's property and flash managers.
    void Driver() {
        template_create(CLSID_PropertyEnumerationRegistry, m_registry);
        template_create(CLSID_CalvexPropertyManager, m_manager);
        template_create(CLSID_CalvexFlashManager, m_flash);
        auto* standin = static_cast<calvex::PropertyManager*>(m_manager);
        standin->SetComponentManager(m_cm.get());
        standin->SetPackage(calvex::PropertyManager::VapourModel, m_pp);
        standin->SetPackage(calvex::PropertyManager::LiquidModel, m_pp);
        ASSERT_EQ(m_flash->Initialize(m_manager), S_OK);
        m_package = std::make_unique<PropertyPackage>("com");
        m_package->SetCOMPropertyManager(m_manager);
        m_package->SetCOMFlashMgr(m_flash);
        m_package->SetCOMCalvexEnum(m_registry);
        m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
        m_flashInfo = std::make_unique<FlashInfo>(m_info.get(), 3);
    }
    template <class I>
    static void template_create(REFCLSID clsid, I*& p) {
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
    }
    // PT flash through the driver; the vapour fraction read back.
    double DriverPT(const std::vector<double>& z, double T, double P) {
        FlashManager driver(m_package.get());
        FlashControl control;
        PhaseInfo* feed = m_flashInfo->GetPhase(0);
        for (size_t i = 0; i < z.size(); ++i) feed->GetComposition()[i] = z[i];
        feed->SetTemperature(T);
        feed->SetPressure(P);
        if (driver.Execute(PTFlash, m_flashInfo.get(), &control) != FlashSucceeded) return -1.0;
        return m_flashInfo->IsPhasePresent(Vapour) ? m_flashInfo->GetPhaseFraction(Vapour, 0) : 0.0;
    }
    double Psat(int i, double T) {
        ComponentInfo* c = (*m_cm->GetCompList())[i]->GetComponent();
        return c->EquationGet(VapourPressure, T, kEmptyValue);
    }
    calvex::FlashResult Bubble(double T, const std::vector<double>& x) {
        calvex::FlashSpec spec;
        spec.T = T;
        spec.vapourFraction = 0.0;
        return m_engine->Flash(spec, x, calvex::EngineSettings());
    }
    static const calvex::FlashPhase* Find(const calvex::FlashResult& r, calvex::PhaseLabel label) {
        for (const calvex::FlashPhase& ph : r.phases)
            if (ph.label == label) return &ph;
        return nullptr;
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    PropertyPackage* m_pp = nullptr;
    std::unique_ptr<calvex::PackageThermo> m_thermo;
    std::unique_ptr<calvex::IFlashEngine> m_engine;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    ICalvexPropertyManager* m_manager = nullptr;
    IFlashManager* m_flash = nullptr;
    std::unique_ptr<PropertyPackage> m_package;
    std::unique_ptr<PropertyInfo> m_info;
    std::unique_ptr<FlashInfo> m_flashInfo;
};

}  // namespace

// Raoult's law: an ideal solution under an ideal gas boils at
// P = sum x_i Psat_i(T) with y_i = x_i Psat_i / P (Smith, Van Ness & Abbott,
// Introduction to Chemical Engineering Thermodynamics, sect. 10.4).
TEST_F(PackageFlash, IdealSolutionOverIdealGasBubblesOnRaoultsLaw) {
    Build({kBenzene, kToluene}, "ideal");
    ASSERT_TRUE(m_thermo->Usable());
    // The databank's benzene boils at 80.1 C (normal boiling point 353.24 K, CRC Handbook), within 0.5 %.
    EXPECT_NEAR(Psat(0, 353.24), 101.325, 0.5);
    // An ideal gas has ln phi = 0.
    double lnPhi[2] = {1.0, 1.0};
    const double y[2] = {0.3, 0.7};
    ASSERT_TRUE(m_thermo->LnPhi(calvex::PhaseModel::Vapour, 370.0, 150.0, y, lnPhi));
    EXPECT_EQ(lnPhi[0], 0.0);
    EXPECT_EQ(lnPhi[1], 0.0);
    for (double T : {350.0, 365.0, 380.0})
        for (double x1 : {0.2, 0.5, 0.9}) {
            const std::vector<double> x = {x1, 1.0 - x1};
            const calvex::FlashResult r = Bubble(T, x);
            ASSERT_EQ(r.hr, S_OK) << T << " " << x1;
            const double P = x1 * Psat(0, T) + (1.0 - x1) * Psat(1, T);
            EXPECT_NEAR(r.P / P, 1.0, 1e-6) << T << " " << x1;
            const calvex::FlashPhase* V = Find(r, calvex::PhaseLabel::Vapour);
            ASSERT_NE(V, nullptr);
            EXPECT_NEAR(V->x[0], x1 * Psat(0, T) / P, 1e-6);
        }
}

// NRTL ethanol/water over the ideal gas with the DECHEMA parameters of the
// databank (a12 = -57.9601, a21 = 1241.7396 cal/mol, alpha 0.2937): the
// minimum-boiling azeotrope at 101.325 kPa, 78.15 C at x_ethanol 0.894
// (Gmehling et al., Azeotropic Data; within 0.3 K and 0.03 in x).
TEST_F(PackageFlash, NrtlEthanolWaterHasItsAzeotrope) {
    Build({kEthanol, kWater}, "nrtl");
    ASSERT_TRUE(m_thermo->Usable());
    // Bubble temperatures at 101.325 kPa over x; the azeotrope is where y = x
    // and the bubble temperature has its minimum.
    double bestT = 1e9, bestX = -1.0, bestY = -1.0;
    for (double x1 = 0.70; x1 <= 0.99 + 1e-9; x1 += 0.005) {
        calvex::FlashSpec spec;
        spec.P = 101.325;
        spec.vapourFraction = 0.0;
        spec.TGuess = 350.0;
        const calvex::FlashResult r = m_engine->Flash(spec, {x1, 1.0 - x1}, calvex::EngineSettings());
        ASSERT_EQ(r.hr, S_OK) << x1;
        if (r.T < bestT) {
            bestT = r.T;
            bestX = x1;
            bestY = Find(r, calvex::PhaseLabel::Vapour)->x[0];
        }
    }
    EXPECT_NEAR(bestT - 273.15, 78.15, 0.3);
    EXPECT_NEAR(bestX, 0.894, 0.03);
    EXPECT_NEAR(bestY, bestX, 0.005) << "y = x at the azeotrope (to the scan's step)";
    // A PT flash inside the two-phase region closes on y != x; the driver
    // over the stand-in manager flashes the same package.
    Driver();
    const double beta = DriverPT({0.5, 0.5}, 273.15 + 82.0, 101.325);
    EXPECT_GT(beta, 0.0);
    EXPECT_LT(beta, 1.0);
    // Below the bubble point at the same pressure: all liquid.
    EXPECT_EQ(DriverPT({0.5, 0.5}, 273.15 + 60.0, 101.325), 0.0);
}

// The activity liquid's entropy that goes with its fugacities and enthalpy:
// at a bubble point the two phases' Gibbs energies of every component agree,
// so a PS flash at the bubble point's entropy finds its temperature again.
TEST_F(PackageFlash, IdealSolutionPHAndPSFlashesCloseOnThemselves) {
    Build({kBenzene, kToluene}, "ideal");
    const std::vector<double> z = {0.5, 0.5};
    calvex::FlashSpec pt;
    pt.T = 368.0;
    pt.P = 101.325;
    calvex::FlashEngine& engine = static_cast<calvex::FlashEngine&>(*m_engine);
    const calvex::FlashResult r = engine.Flash(pt, z, calvex::EngineSettings());
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 2u) << "between the bubble (365.6 K) and dew points of a 50/50 feed";
    double H = 0.0, S = 0.0;
    ASSERT_TRUE(engine.ResultEnthalpy(r, H));
    ASSERT_TRUE(engine.ResultEntropy(r, S));
    for (bool entropy : {false, true}) {
        calvex::FlashSpec spec;
        spec.P = 101.325;
        (entropy ? spec.S : spec.H) = entropy ? S : H;
        const calvex::FlashResult back = engine.Flash(spec, z, calvex::EngineSettings());
        ASSERT_EQ(back.hr, S_OK) << entropy;
        EXPECT_NEAR(back.T, 368.0, 1e-6) << entropy;
    }
}

// IFC-67 water (1967 IFC Formulation for Industrial Use; steam tables of
// Rogers & Mayhew): at 101.325 kPa the saturation temperature is 100.00 C
// on the formulation's own scale (IPTS-68) and 99.974 C on ITS-90 (IAPWS-IF97),
// both within 0.05 K of 99.97 C; h_f = 419.1 and h_g = 2676.0 kJ/kg.
TEST_F(PackageFlash, SteamFlashesOnItsSaturationLine) {
    Build({kWater}, "steam");
    ASSERT_TRUE(m_thermo->Steam());
    const double P = 101.325, Mw = 18.02;
    const double Ts = calvex::SteamFlashEngine::SaturationTemperature(P);
    EXPECT_NEAR(Ts - 273.15, 99.97, 0.05);
    EXPECT_NEAR(calvex::SteamFlashEngine::SaturationPressure(Ts), P, 1e-8);
    const calvex::EngineSettings s;
    auto flash = [&](double T, double p, double H, double V) {
        calvex::FlashSpec spec;
        spec.T = T;
        spec.P = p;
        spec.H = H;
        spec.vapourFraction = V;
        return m_engine->Flash(spec, {1.0}, s);
    };
    // PT: vapour at 150 C, liquid at 50 C.
    calvex::FlashResult r = flash(273.15 + 150.0, P, kEmptyValue, kEmptyValue);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 1u);
    EXPECT_EQ(r.phases[0].label, calvex::PhaseLabel::Vapour);
    r = flash(273.15 + 50.0, P, kEmptyValue, kEmptyValue);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.phases[0].label, calvex::PhaseLabel::Liquid);
    // Bubble and dew point at P: the saturation temperature, with the
    // incipient phase at fraction zero.
    for (double V : {0.0, 1.0}) {
        r = flash(kEmptyValue, P, kEmptyValue, V);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.T, Ts, 1e-9);
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_EQ(Find(r, calvex::PhaseLabel::Vapour)->fraction, V);
    }
    // At 150 C the saturation pressure is 4.760 bar (Rogers & Mayhew), 1 kPa.
    r = flash(423.15, kEmptyValue, kEmptyValue, 0.0);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_NEAR(r.P, 476.0, 1.0);
    // Saturated enthalpies from the steam equations.
    const double one = 1.0;
    double hL = 0.0, hV = 0.0;
    ASSERT_TRUE(m_thermo->Enthalpy(calvex::PhaseModel::Liquid, Ts, P, &one, hL));
    ASSERT_TRUE(m_thermo->Enthalpy(calvex::PhaseModel::Vapour, Ts, P, &one, hV));
    EXPECT_NEAR((hV - hL) / Mw, 2676.0 - 419.1, 1.5);
    // PH halfway between the saturated liquid and vapour: half vapour.
    r = flash(kEmptyValue, P, 0.5 * (hL + hV), kEmptyValue);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_NEAR(Find(r, calvex::PhaseLabel::Vapour)->fraction, 0.5, 1e-6);
    EXPECT_NEAR(r.T, Ts, 1e-9);
    // PH in the superheated region: the temperature of that enthalpy again.
    double h150 = 0.0;
    ASSERT_TRUE(m_thermo->Enthalpy(calvex::PhaseModel::Vapour, 423.15, P, &one, h150));
    EXPECT_NEAR((h150 - hV) / Mw, 2776.3 - 2676.0, 1.5) << "superheated steam at 150 C, 1 atm";
    // PH off the saturation line, superheated and subcooled: the
    // temperature of that enthalpy again, one phase.
    double h50 = 0.0;
    ASSERT_TRUE(m_thermo->Enthalpy(calvex::PhaseModel::Liquid, 323.15, P, &one, h50));
    EXPECT_NEAR((hL - h50) / Mw, 419.1 - 209.3, 1.0) << "compressed water at 50 C, 1 atm";
    for (double T : {423.15, 323.15}) {
        r = flash(kEmptyValue, P, T > Ts ? h150 : h50, kEmptyValue);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.T, T, 1e-6);
        ASSERT_EQ(r.phases.size(), 1u);
        EXPECT_EQ(r.phases[0].label, T > Ts ? calvex::PhaseLabel::Vapour : calvex::PhaseLabel::Liquid);
    }
    // The driver over the stand-in manager picks the steam flash.
    Driver();
    EXPECT_EQ(DriverPT({1.0}, 273.15 + 150.0, P), 1.0);
    EXPECT_EQ(DriverPT({1.0}, 273.15 + 50.0, P), 0.0);
}

namespace {

// A package as a user builds it: the vapour and liquid model files through
// the COM set-up, flashed by the library's driver over the stand-in's own
// flash manager (no engine put in its place).
class ModelFileFlash : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    }
    void TearDown() override {
        m_flashInfo.reset();
        m_info.reset();
        m_control.reset();
        m_package.reset();
        SetCOMPropertyEnumerationRegistry(nullptr);
        m_cm.reset();
        m_setup.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    void Build(const std::vector<long>& ids, const char* vapourFile, const char* liquidFile) {
        m_setup = std::make_unique<COMFPackSetup>(nullptr, COMFPackSetupObject);
        ASSERT_TRUE(m_setup->IsCOMCalvexCreationOK());
        m_cm = std::make_unique<ComponentManager>(nullptr);
        m_cm->SetCOMCompoundCollection(m_setup->GetCOMCompoundCollection());
        for (long id : ids) {
            AddCompound(id);
            ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 2)) << id;
        }
        m_setup->SetVaporXMLFile(Text(vapourFile));
        m_setup->SetLiquidXMLFile(Text(liquidFile));
        ASSERT_TRUE(m_setup->ParseXMLFilesAndCreatePropObjects(2));
        ASSERT_TRUE(m_setup->FinishPkg());
        ASSERT_TRUE(m_setup->SetIPModelsInfo());
        SetCOMPropertyEnumerationRegistry(COMFPackSetup::SharedRegistry());
        m_package = std::make_unique<PropertyPackage>("com");
        m_package->SetCOMPropertyManager(m_setup->GetCOMPropertyManager());
        m_package->SetCOMCalvexEnum(COMFPackSetup::SharedRegistry());
        m_package->SetCOMFlashMgr(m_setup->GetCOMFlashManager());
        IFlashControl* control = nullptr;
        ASSERT_TRUE(m_setup->GetFlashCtl(&control));
        m_control = std::make_unique<FlashControl>();
        m_control->SetCOMFlashControl(control);
        control->Release();
        m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
        m_flashInfo = std::make_unique<FlashInfo>(m_info.get(), 3);
    }
    void AddCompound(long id) { support::AppendCompound(*m_setup, id); }
    // A flash of the feed z through the driver; the status.
    QuarnFlashStatus Run(QuarnFlashType type, const std::vector<double>& z, double T, double P) {
        FlashManager driver(m_package.get());
        PhaseInfo* feed = m_flashInfo->GetPhase(0);
        for (size_t i = 0; i < z.size(); ++i) feed->GetComposition()[i] = z[i];
        feed->SetTemperature(T);
        feed->SetPressure(P);
        return driver.Execute(type, m_flashInfo.get(), m_control.get());
    }
    double VapourFraction() const {
        return m_flashInfo->IsPhasePresent(Vapour) ? m_flashInfo->GetPhaseFraction(Vapour, 0) : 0.0;
    }
    calvex::PropertyManager* Manager() const {
        return dynamic_cast<calvex::PropertyManager*>(m_setup->GetCOMPropertyManager());
    }
    // A saturation point through the driver: a bubble (vapour fraction 0)
    // or dew point (1) at T (P the empty value) or at P; the pressure or
    // temperature found, or the empty value where the flash failed.
    double Saturation(double vapourFraction, const std::vector<double>& z, double T, double P) {
        const QuarnFlashType type = vapourFraction == 0.0
                                        ? (T != kEmptyValue ? BubblePointTFlash : BubblePointPFlash)
                                        : (T != kEmptyValue ? DewPointTFlash : DewPointPFlash);
        if (Run(type, z, T, P) != FlashSucceeded) return kEmptyValue;
        const PhaseInfo* feed = m_flashInfo->GetPhase(0);
        return T != kEmptyValue ? feed->GetPressure() : feed->GetTemperature();
    }
    // The saturation points of the sweeps {fraction, T, P} through the
    // driver with the two package objects the model files gave, then with
    // the vapour's package answering the liquid as well: every point is
    // found, and both ways agree to 1e-9 relative.
    struct SaturationCase {
        double vapourFraction, T, P;
    };
    void ExpectOneFormulation(const std::vector<double>& z, const std::vector<SaturationCase>& cases) {
        calvex::PropertyManager* manager = Manager();
        ASSERT_NE(manager, nullptr);
        PropertyPackage* vapour = manager->GetPackage(calvex::PropertyManager::VapourModel);
        PropertyPackage* liquid = manager->GetPackage(calvex::PropertyManager::LiquidModel);
        ASSERT_NE(vapour, liquid);
        ComponentList* list = manager->GetComponentManager()->GetCompList();
        EXPECT_TRUE(calvex::PackageThermo(vapour, liquid, list).SameFormulation());
        std::vector<double> two;
        for (const SaturationCase& c : cases) {
            two.push_back(Saturation(c.vapourFraction, z, c.T, c.P));
            EXPECT_NE(two.back(), kEmptyValue) << c.vapourFraction << " " << c.T << " K " << c.P << " kPa";
        }
        manager->SetPackage(calvex::PropertyManager::LiquidModel, vapour);
        for (size_t k = 0; k < cases.size(); ++k) {
            const SaturationCase& c = cases[k];
            const double one = Saturation(c.vapourFraction, z, c.T, c.P);
            EXPECT_NEAR(two[k], one, 1e-9 * std::fabs(one))
                << c.vapourFraction << " " << c.T << " K " << c.P << " kPa";
        }
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<COMFPackSetup> m_setup;
    std::unique_ptr<ComponentManager> m_cm;
    std::unique_ptr<PropertyPackage> m_package;
    std::unique_ptr<FlashControl> m_control;
    std::unique_ptr<PropertyInfo> m_info;
    std::unique_ptr<FlashInfo> m_flashInfo;
};

}  // namespace

// NRTL liquid / Ideal Gas vapour, ethanol/water at 101.325 kPa: liquid at
// 60 C, split at 82 C (between the bubble point, 78.2 C near the azeotrope,
// and the dew point of a 50/50 feed, 88 C, Gmehling et al.), vapour at 110 C.
TEST_F(ModelFileFlash, NrtlLiquidIdealGasVapourFlashes) {
    Build({kEthanol, kWater}, "vapour_idealgas.xml", "liquid_nrtl.xml");
    const std::vector<double> z = {0.5, 0.5};
    ASSERT_EQ(Run(PTFlash, z, 273.15 + 60.0, 101.325), FlashSucceeded);
    EXPECT_EQ(VapourFraction(), 0.0);
    ASSERT_EQ(Run(PTFlash, z, 273.15 + 82.0, 101.325), FlashSucceeded);
    EXPECT_GT(VapourFraction(), 0.0);
    EXPECT_LT(VapourFraction(), 1.0);
    ASSERT_EQ(Run(PTFlash, z, 273.15 + 110.0, 101.325), FlashSucceeded);
    EXPECT_EQ(VapourFraction(), 1.0);
}

// Ideal Solution / Ideal Gas, benzene/toluene: the bubble pressure at 90 C
// is Raoult's sum x_i Psat_i (Smith, Van Ness & Abbott, sect. 10.4), 1e-6
// relative, with the databank's vapour pressures.
TEST_F(ModelFileFlash, IdealSolutionIdealGasBubblePressureIsRaoults) {
    Build({kBenzene, kToluene}, "vapour_idealgas.xml", "liquid_ideal.xml");
    const std::vector<double> z = {0.4, 0.6};
    const double T = 273.15 + 90.0;
    ASSERT_EQ(Run(BubblePointTFlash, z, T, kEmptyValue), FlashSucceeded);
    double P = 0.0;
    for (int i = 0; i < 2; ++i)
        P += z[static_cast<size_t>(i)] *
             (*m_cm->GetCompList())[i]->GetComponent()->EquationGet(VapourPressure, T, kEmptyValue);
    EXPECT_NEAR(m_flashInfo->GetPhase(0)->GetPressure() / P, 1.0, 1e-6);
}

// Steam / Steam, water at 101.325 kPa: vapour at 150 C, liquid at 50 C
// (saturation at 99.97 C, IAPWS-IF97).
TEST_F(ModelFileFlash, SteamPackageFlashesWater) {
    Build({kWater}, "vapour_steam.xml", "liquid_steam.xml");
    ASSERT_EQ(Run(PTFlash, {1.0}, 273.15 + 150.0, 101.325), FlashSucceeded);
    EXPECT_EQ(VapourFraction(), 1.0);
    ASSERT_EQ(Run(PTFlash, {1.0}, 273.15 + 50.0, 101.325), FlashSucceeded);
    EXPECT_EQ(VapourFraction(), 0.0);
}

// Peng-Robinson for both phases from its model files: the set-up builds one
// package object per phase, alike property for property, which are one
// formulation, so that the driver reaches the curve tracer near the
// critical point and the stable roots there. Methane/propane 0.5/0.5:
// bubble pressures every 5 K from 200 to 315 K and dew temperatures every
// 0.5 MPa from 1 to 8 MPa. (Taken for two formulations, the packages gave
// no bubble point from 245 K up and no dew point from 4 MPa up.)
TEST_F(ModelFileFlash, PengRobinsonModelFilesAreOneFormulation) {
    Build({kMethane, kPropane}, "vapour_pr.xml", "liquid_pr.xml");
    std::vector<SaturationCase> cases;
    for (double T = 200.0; T <= 315.0; T += 5.0) cases.push_back({0.0, T, kEmptyValue});
    for (double P = 1000.0; P <= 8000.0; P += 500.0) cases.push_back({1.0, kEmptyValue, P});
    ExpectOneFormulation({0.5, 0.5}, cases);
    // Packages of other definitions are not one formulation.
    calvex::PropertyManager* manager = Manager();
    ComponentManager* cm = manager->GetComponentManager();
    EXPECT_FALSE(calvex::PackageThermo(manager->GetPackage(calvex::PropertyManager::VapourModel),
                                       cm->GetPP(Text("srk")), cm->GetCompList())
                     .SameFormulation());
}

// Water/n-hexane/methane 0.5/0.3/0.2 on the two Peng-Robinson package
// objects: the bubble pressure (the vapour over both liquids) every 20 K
// from 300 to 460 K. (Taken for two formulations, none was found.)
TEST_F(ModelFileFlash, WaterHexaneMethaneBubblePressuresOnTwoPackageObjects) {
    Build({kWater, kHexane, kMethane}, "vapour_pr.xml", "liquid_pr.xml");
    std::vector<SaturationCase> cases;
    for (double T = 300.0; T <= 460.0; T += 20.0) cases.push_back({0.0, T, kEmptyValue});
    ExpectOneFormulation({0.5, 0.3, 0.2}, cases);
}
