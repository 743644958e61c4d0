// A COM package set up from the shipped Peng-Robinson model files over
// methane and propane computes what the library's own catalogue packages
// compute: fugacity coefficients of the "pr" package, the COSTALD liquid
// volume once that option is created, a kij written through the framework's
// interaction-parameter object, ln K; and the framework's IP models, reload,
// completion and flash-control values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ComSetupCase.h"
#include "support/SetupCompounds.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/FlashControl.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/Phase.h"
#include "calvex_api/PhaseCollection.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/RealArray.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "flash/FlashControl.h"
#include "framework/COMPropertyMaps.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "oswin/Bstr.h"

using namespace FenwixEnums;

namespace {

constexpr long kMethane = 1, kPropane = 3;  // databank ids
constexpr double kT = 230.0, kP = 2500.0;   // K, kPa
const std::vector<double> kX{0.3, 0.7};

// The library's own package of a catalogue key over methane and propane,
// with the methane-propane kij set first when one is given.
struct Reference {
    std::unique_ptr<ComponentManager> cm = std::make_unique<ComponentManager>(nullptr);
    PropertyPackage* package = nullptr;
    Reference(const char* key, const double* kij = nullptr) {
        EXPECT_TRUE(cm->AddComponent(kMethane, 0));
        EXPECT_TRUE(cm->AddComponent(kPropane, 0));
        if (kij) {
            IPInfo* ip = cm->GetIP(Text("pr"));
            EXPECT_NE(ip, nullptr);
            if (ip) ip->PutKij(0, 1, 0, *kij, IPMethodUserSpecified);
        }
        package = cm->GetPP(Text(key));
        EXPECT_NE(package, nullptr);
    }
    std::vector<double> Vector(Phases phase, MajorProperty property) {
        PropertyInfo info(2);
        info.Set_pCL(cm->GetCompList());
        info.SetTemperature(kT);
        info.SetPressure(kP);
        info.SetPhaseType(phase);
        std::copy(kX.begin(), kX.end(), info.GetComposition());
        const double* v = package->GetMajorProp(phase, property)->VectorCalc(&info);
        EXPECT_NE(v, nullptr);
        return v ? std::vector<double>(v, v + 2) : std::vector<double>(2, -32767.0);
    }
    double Scalar(Phases phase, MajorProperty property) {
        PropertyInfo info(2);
        info.Set_pCL(cm->GetCompList());
        info.SetTemperature(kT);
        info.SetPressure(kP);
        info.SetPhaseType(phase);
        std::copy(kX.begin(), kX.end(), info.GetComposition());
        return package->GetMajorProp(phase, property)->Calc(&info);
    }
};

class ModelEvaluationTest : public ComSetupCase {
protected:
    void SetUp() override {
        ComSetupCase::SetUp();
        m_setup = NewSetup();
        ASSERT_TRUE(m_setup->IsCOMCalvexCreationOK());
        // The package's compounds: the library's components copied into the
        // set-up's compound collection.
        m_cm = std::make_unique<ComponentManager>(nullptr);
        m_cm->SetCOMCompoundCollection(m_setup->GetCOMCompoundCollection());
        for (long id : {kMethane, kPropane}) {
            AddCompound(id);
            ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 2)) << id;
        }
        ASSERT_EQ(m_setup->NumbComp(), 2);
        SetCOMPropertyEnumerationRegistry(COMFPackSetup::SharedRegistry());
        m_package = std::make_unique<PropertyPackage>("com");
        m_package->SetCOMPropertyManager(m_setup->GetCOMPropertyManager());
        m_package->SetCOMCalvexEnum(COMFPackSetup::SharedRegistry());
    }
    void TearDown() override {
        m_package.reset();
        SetCOMPropertyEnumerationRegistry(nullptr);
        m_cm.reset();
        m_setup.reset();
        ComSetupCase::TearDown();
    }
    // A compound of the databases appended to the set-up's collection.
    void AddCompound(long id) { support::AppendCompound(*m_setup, id); }
    // Peng-Robinson for both phases, completed over the compounds.
    void SetUpPengRobinson() {
        m_setup->SetVaporXMLFile(Text("vapour_pr.xml"));
        m_setup->SetLiquidXMLFile(Text("liquid_pr.xml"));
        ASSERT_TRUE(m_setup->ParseXMLFilesAndCreatePropObjects(2));
        ASSERT_TRUE(m_setup->FinishPkg());
        ASSERT_TRUE(m_setup->SetIPModelsInfo());
    }
    std::vector<double> ComVector(Phases phase, MajorProperty property) {
        PropertyInfo info(2);
        info.Set_pCL(m_cm->GetCompList());
        info.SetTemperature(kT);
        info.SetPressure(kP);
        info.SetPhaseType(phase);
        std::copy(kX.begin(), kX.end(), info.GetComposition());
        std::vector<double> out(2, -32767.0);
        EXPECT_TRUE(m_package->VectorCalcProperty(phase, property, &info, out.data()));
        return out;
    }
    double ComScalar(Phases phase, MajorProperty property) {
        PropertyInfo info(2);
        info.Set_pCL(m_cm->GetCompList());
        info.SetTemperature(kT);
        info.SetPressure(kP);
        info.SetPhaseType(phase);
        std::copy(kX.begin(), kX.end(), info.GetComposition());
        return m_package->CalcProperty(phase, property, &info);
    }
    static void ExpectSame(const std::vector<double>& a, const std::vector<double>& b, double tol) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
    }
    // The framework's interaction-parameter object of a model, queried for I.
    template <class I>
    I* Parameters(const char* model) {
        BSTR name = plat::ToBstr(model);
        IDispatch* object = nullptr;
        EXPECT_EQ(m_setup->GetCOMPropertyManager()->get_InteractionParameters(name, &object), S_OK);
        SysFreeString(name);
        I* face = nullptr;
        if (object) {
            EXPECT_EQ(object->QueryInterface(I::iid, reinterpret_cast<void**>(&face)), S_OK);
            object->Release();
        }
        return face;
    }

    std::unique_ptr<COMFPackSetup> m_setup;
    std::unique_ptr<ComponentManager> m_cm;
    std::unique_ptr<PropertyPackage> m_package;
};

TEST_F(ModelEvaluationTest, PengRobinsonFugacityCoefficientsEqualThoseOfTheCataloguePackage) {
    SetUpPengRobinson();
    Reference pr("pr");
    const std::vector<double> liquid = ComVector(Liquid1, LnFugCoeff);
    const std::vector<double> vapour = ComVector(Vapour, LnFugCoeff);
    ExpectSame(liquid, pr.Vector(Liquid1, LnFugCoeff), 1e-12);
    ExpectSame(vapour, pr.Vector(Vapour, LnFugCoeff), 1e-12);
    // Liquid and vapour roots differ at this state (methane is far above its
    // critical temperature, propane below its boiling point at 2.5 MPa).
    EXPECT_GT(std::fabs(liquid[1] - vapour[1]), 0.1);
    std::printf("ln phi L %.12f %.12f V %.12f %.12f\n", liquid[0], liquid[1], vapour[0], vapour[1]);

    // ln K of the package: ln phi(liquid) - ln phi(vapour).
    const std::vector<double> lnK = ComVector(Liquid1, KValue);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(lnK[i], liquid[i] - vapour[i], 1e-12);
    // Standard liquid volume: sum x_i MW_i / rho_i over the databank's constants.
    double vstd = 0.0;
    for (int i = 0; i < 2; ++i)
        vstd += kX[i] * m_cm->Comp(i)->BasicGet(MolecularWeight) / m_cm->Comp(i)->BasicGet(StdLiquidDensity);
    EXPECT_NEAR(ComScalar(Liquid1, StdLiqVolume), vstd, 1e-12);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

TEST_F(ModelEvaluationTest, CreatedCostaldOptionGivesTheCostaldLiquidVolume) {
    SetUpPengRobinson();
    Reference pr("pr");        // liquid volume from COSTALD
    Reference preos("preos");  // liquid volume from the liquid root
    const double eosVolume = ComScalar(Liquid1, Volume);
    EXPECT_NEAR(eosVolume, preos.Scalar(Liquid1, Volume), 1e-12);
    ASSERT_TRUE(m_setup->SetOptionCreateObject(4, Text("MolarVolume"), Text("COCVCOSTALDVolume Class")));
    const double costald = ComScalar(Liquid1, Volume);
    EXPECT_NEAR(costald, pr.Scalar(Liquid1, Volume), 1e-12);
    // The two volumes differ by more than a per cent: the option took effect.
    EXPECT_GT(std::fabs(costald / eosVolume - 1.0), 0.01);
    std::printf("liquid volume EOS %.9f COSTALD %.9f m3/kmol\n", eosVolume, costald);
    // An option class the framework does not know fails and changes nothing.
    EXPECT_FALSE(m_setup->SetOptionCreateObject(4, Text("MolarVolume"), Text("NoSuch Class")));
    EXPECT_FALSE(m_setup->SetOptionCreateObject(4, Text("NoSuchProperty"), Text("COCVCOSTALDVolume Class")));
    EXPECT_NEAR(ComScalar(Liquid1, Volume), costald, 1e-12);
    // The option stays through a new completion over the compounds.
    ASSERT_TRUE(m_setup->FinishPkg());
    EXPECT_NEAR(ComScalar(Liquid1, Volume), costald, 1e-12);
}

TEST_F(ModelEvaluationTest, PengRobinsonReportsThePRModelWithThePaneCountOfTheLibrarySet) {
    SetUpPengRobinson();
    Reference pr("pr");
    ASSERT_EQ(m_setup->GetNumIPModels(), 1);
    EXPECT_EQ(m_setup->GetIPModelName(0), "PR");
    EXPECT_EQ(m_setup->GetIPModelParamCount(0), pr.cm->GetIP(Text("pr"))->GetVectorLength());
    EXPECT_FALSE(m_setup->IsHenryPresent());
    EXPECT_EQ(m_setup->GetSelectedIPModel(), 0);

    // NRTL liquid (its Rackett liquid volume needs no set; Henry constants
    // for gases), SRK vapour: every set the packages compute with.
    m_setup->SetLiquidXMLFile(Text("liquid_nrtl.xml"));
    m_setup->SetVaporXMLFile(Text("vapour_srk.xml"));
    m_setup->SelectIPModel(0, 1);
    ASSERT_TRUE(m_setup->ParseXMLFilesAndCreatePropObjects(2));
    ASSERT_TRUE(m_setup->FinishPkg());
    ASSERT_TRUE(m_setup->SetIPModelsInfo());
    ASSERT_EQ(m_setup->GetNumIPModels(), 3);
    EXPECT_EQ(m_setup->GetIPModelName(0), "SRK");
    EXPECT_EQ(m_setup->GetIPModelName(1), "NRTL");
    EXPECT_EQ(m_setup->GetIPModelName(2), "HENRY");
    EXPECT_EQ(m_setup->GetIPModelParamCount(1), m_cm->GetIP(Text("nrtl"))->GetVectorLength());
    EXPECT_EQ(m_setup->GetIPModelParamCount(1), 3);
    EXPECT_TRUE(m_setup->IsHenryPresent());
    EXPECT_EQ(m_setup->GetSelectedIPPane(), 0);
}

TEST_F(ModelEvaluationTest, KijWrittenThroughThePRObjectChangesLnPhiAsTheLibrarySetDoes) {
    SetUpPengRobinson();
    const double kij = 0.1;
    Reference before("pr");
    Reference after("pr", &kij);
    ExpectSame(ComVector(Liquid1, LnFugCoeff), before.Vector(Liquid1, LnFugCoeff), 1e-12);

    IIPSpecifiedValue* put = Parameters<IIPSpecifiedValue>("PR");
    IIPSpecification* spec = Parameters<IIPSpecification>("PR");
    IIPValueRead* read = Parameters<IIPValueRead>("PR");
    ASSERT_TRUE(put && spec && read);
    int specified = -1;
    EXPECT_EQ(spec->IsSpecified(0, 0, 1, &specified), S_OK);
    EXPECT_EQ(specified, 0);
    double database = 0.0;
    EXPECT_EQ(read->get_Value(0, 0, 1, &database), S_OK);

    EXPECT_EQ(put->PutSpecifiedValue(0, 0, 1, kij), S_OK);
    double v = 0.0;
    EXPECT_EQ(read->get_Value(0, 1, 0, &v), S_OK);
    EXPECT_DOUBLE_EQ(v, kij);  // a symmetric parameter
    EXPECT_EQ(spec->IsSpecified(0, 0, 1, &specified), S_OK);
    EXPECT_EQ(specified, 1);
    const std::vector<double> changed = ComVector(Liquid1, LnFugCoeff);
    ExpectSame(changed, after.Vector(Liquid1, LnFugCoeff), 1e-12);
    ExpectSame(ComVector(Vapour, LnFugCoeff), after.Vector(Vapour, LnFugCoeff), 1e-12);
    EXPECT_GT(std::fabs(changed[0] - before.Vector(Liquid1, LnFugCoeff)[0]), 1e-3);
    // Outside the set: an error, nothing written.
    EXPECT_EQ(put->PutSpecifiedValue(0, 0, 2, kij), DISP_E_BADINDEX);
    EXPECT_EQ(read->get_Value(1, 0, 1, &v), DISP_E_BADINDEX);

    // Reload: the database value again, no user mark, ln phi as before.
    EXPECT_TRUE(m_setup->ReloadCOMIP());
    EXPECT_EQ(read->get_Value(0, 0, 1, &v), S_OK);
    EXPECT_EQ(v, database);
    EXPECT_EQ(spec->IsSpecified(0, 0, 1, &specified), S_OK);
    EXPECT_EQ(specified, 0);
    ExpectSame(ComVector(Liquid1, LnFugCoeff), before.Vector(Liquid1, LnFugCoeff), 1e-12);
    // A default written through the value-writing face carries no user mark.
    IIPValueWrite* write = Parameters<IIPValueWrite>("PR");
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->put_Value(0, 1, 0, 0.05), S_OK);
    EXPECT_EQ(read->get_Value(0, 0, 1, &v), S_OK);
    EXPECT_EQ(v, 0.05);
    EXPECT_EQ(spec->IsSpecified(0, 1, 0, &specified), S_OK);
    EXPECT_EQ(specified, 0);
    write->Release();
    put->Release();
    spec->Release();
    read->Release();

    // The compound collection hands out the same model's object; an unknown model none.
    ICompoundIPAccess* access = nullptr;
    ASSERT_EQ(m_setup->GetCOMCompoundCollection()->QueryInterface(ICompoundIPAccess::iid,
                                                                  reinterpret_cast<void**>(&access)),
              S_OK);
    BSTR name = plat::ToBstr("PR");
    IDispatch* object = nullptr;
    EXPECT_EQ(access->get_InteractionParameters(name, &object), S_OK);
    SysFreeString(name);
    if (object) object->Release();
    name = plat::ToBstr("NRTL");
    EXPECT_EQ(access->get_InteractionParameters(name, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
    SysFreeString(name);
    access->Release();
}

TEST_F(ModelEvaluationTest, FinishAndReloadEdgeCases) {
    // Reload without components: true without asking the framework.
    auto empty = NewSetup();
    EXPECT_TRUE(empty->ReloadCOMIP());

    // No flash file name: only "not set up".
    m_setup->SetVaporXMLFile(Text("vapour_pr.xml"));
    m_setup->SetLiquidXMLFile(Text("liquid_pr.xml"));
    m_setup->SetFlashXMLFile(Text());
    plat::HostLog().Clear();
    EXPECT_FALSE(m_setup->FinishPkg());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvexXMLFilesNotSetUp"}));

    // All three names, but a framework that fails.
    m_setup->SetFlashXMLFile(Text("quarnflash.xml"));
    EXPECT_TRUE(m_setup->IsPackageReallyOK());
    m_setup->CleanupCOMCalvex();
    plat::HostLog().Clear();
    EXPECT_FALSE(m_setup->FinishPkg());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvexFailureInFinishPkg", "COMCalvexXMLFilesNotSetUp"}));
    // Without a property manager the IP models are gone.
    plat::HostLog().Clear();
    EXPECT_FALSE(m_setup->SetIPModelsInfo());
    EXPECT_EQ(m_setup->GetNumIPModels(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-QIFailed"}));
}

TEST_F(ModelEvaluationTest, FlashControlValuesReachTheFrameworkFlashControl) {
    IFlashControl* control = nullptr;
    ASSERT_TRUE(m_setup->GetFlashCtl(&control));
    FlashControl settings;
    settings.SetCOMFlashControl(control);
    control->Release();

    EXPECT_TRUE(m_setup->SetFlashCtlValue(COMFPackSetup::MaxEquilibriumPhases, 2));
    EXPECT_EQ(settings.getMaxPhases(false), 2);
    int n = 0;
    EXPECT_TRUE(m_setup->GetFlashCtlValue(COMFPackSetup::MaxEquilibriumPhases, &n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(m_setup->SetFlashCtlValue(COMFPackSetup::MaxIterations, 77));
    EXPECT_EQ(settings.getMaxIter(false), 77);

    // A double setting through the integer operation: false, nothing written.
    double before = 0.0;
    ASSERT_TRUE(m_setup->GetFlashCtlValue1(COMFPackSetup::AbsoluteTolerance, &before));
    EXPECT_FALSE(m_setup->SetFlashCtlValue(COMFPackSetup::AbsoluteTolerance, 1));
    double after = 0.0;
    ASSERT_TRUE(m_setup->GetFlashCtlValue1(COMFPackSetup::AbsoluteTolerance, &after));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(m_setup->SetFlashCtlValue1(COMFPackSetup::RelativeTolerance, 2.5e-9));
    EXPECT_EQ(settings.getRelativeTolerance(false), 2.5e-9);
    EXPECT_FALSE(m_setup->SetFlashCtlValue1(COMFPackSetup::MaxIterations, 3.0));

    // The PhaseFraction record: all five values written and read back.
    EXPECT_TRUE(m_setup->SetFlashCtlValues(COMFPackSetup::PhaseFractionRecord, 0.5, 0.0, 1.0, 0.05, 1e-7));
    double v[5] = {-1, -1, -1, -1, -1};
    EXPECT_TRUE(
        m_setup->GetFlashCtlValues(COMFPackSetup::PhaseFractionRecord, &v[0], &v[1], &v[2], &v[3], &v[4]));
    EXPECT_EQ(v[0], 0.5);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 1.0);
    EXPECT_EQ(v[3], 0.05);
    EXPECT_EQ(v[4], 1e-7);
    EXPECT_FALSE(m_setup->GetFlashCtlValues(COMFPackSetup::MaxIterations, &v[0], &v[1], &v[2], &v[3], &v[4]));

    // Without a property manager every operation answers false.
    m_setup->CleanupCOMCalvex();
    int keep = 5;
    EXPECT_FALSE(m_setup->GetFlashCtlValue(COMFPackSetup::MaxIterations, &keep));
    EXPECT_EQ(keep, 5);
    EXPECT_FALSE(m_setup->SetFlashCtlValue(COMFPackSetup::MaxIterations, 3));
    EXPECT_FALSE(m_setup->SetFlashCtlValue1(COMFPackSetup::RelativeTolerance, 1e-6));
    EXPECT_FALSE(m_setup->GetFlashCtlValue1(COMFPackSetup::RelativeTolerance, &after));
    EXPECT_FALSE(m_setup->SetFlashCtlValues(COMFPackSetup::PressureRecord, 1, 0, 2, 0.1, 1e-6));
    EXPECT_FALSE(
        m_setup->GetFlashCtlValues(COMFPackSetup::PressureRecord, &v[0], &v[1], &v[2], &v[3], &v[4]));
    IFlashControl* none = nullptr;
    EXPECT_FALSE(m_setup->GetFlashCtl(&none));
}

}  // namespace

namespace {

TEST_F(ModelEvaluationTest, IdealSolutionLiquidHasUnitActivityCoefficients) {
    m_setup->SetVaporXMLFile(Text("vapour_idealgas.xml"));
    m_setup->SetLiquidXMLFile(Text("liquid_ideal.xml"));
    ASSERT_TRUE(m_setup->ParseXMLFilesAndCreatePropObjects(2));
    ASSERT_TRUE(m_setup->FinishPkg());
    // Ideal solution: ln gamma = 0; ideal gas: ln phi = 0.
    for (double v : ComVector(Liquid1, LnActCoeff)) EXPECT_EQ(v, 0.0);
    for (double v : ComVector(Vapour, LnFugCoeff)) EXPECT_EQ(v, 0.0);
    ASSERT_TRUE(m_setup->SetIPModelsInfo());
    // Loading the parameters builds the packages over the compounds as well.
    EXPECT_TRUE(m_setup->LoadIPs());
    for (double v : ComVector(Liquid1, LnActCoeff)) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

}  // namespace

namespace {

// The vapour fraction of a PT flash through the set-up's flash manager; -1
// when the flash fails, 0 when no vapour forms.
double FrameworkVapourFraction(COMFPackSetup& setup, double T, double P, const std::vector<double>& z) {
    IPhaseCollection* phases = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_CalvexPhaseCollection, nullptr, 23, IPhaseCollection::iid,
                               reinterpret_cast<void**>(&phases)),
              S_OK);
    if (!phases) return -1.0;
    double beta = -1.0;
    IDispatch* overall = nullptr;
    ICalvexPhase* feed = nullptr;
    IRealArray* x = nullptr;
    EXPECT_EQ(phases->SetUp(setup.GetCOMCompoundCollection(), 3, 0), S_OK);
    EXPECT_EQ(phases->GetOverallPhase(0, 0, &overall), S_OK);
    EXPECT_EQ(overall->QueryInterface(ICalvexPhase::iid, reinterpret_cast<void**>(&feed)), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_RealArray, nullptr, 23, IRealArray::iid, reinterpret_cast<void**>(&x)),
              S_OK);
    x->put_Size(static_cast<LONG>(z.size()));
    x->SetValues(static_cast<LONG>(z.size()), z.data());
    feed->SetComposition(x);
    feed->put_Temperature(T);
    feed->put_Pressure(P);
    if (setup.GetCOMFlashManager()->Flash(phases) == S_OK) {
        beta = 0.0;
        LONG n = 0;
        phases->get_NumberOfPhases(&n);
        for (LONG k = 0; k < n; ++k) {
            IDispatch* object = nullptr;
            ICalvexPhase* phase = nullptr;
            if (phases->GetPhase(k, &object) != S_OK) continue;
            object->QueryInterface(ICalvexPhase::iid, reinterpret_cast<void**>(&phase));
            LONG exists = 0, code = 0;
            double fraction = 0.0;
            phase->get_Exists(&exists);
            phase->get_PhaseType(&code);
            phase->get_PhaseFraction(&fraction);
            if (exists && code == CalvexPhaseType::Vapour) beta = fraction;
            phase->Release();
            object->Release();
        }
    }
    x->Release();
    feed->Release();
    overall->Release();
    phases->Release();
    return beta;
}

// The same flash by the framework's engine over the library's own "pr"
// package (the reference).
double EngineVapourFraction(Reference& ref, double T, double P, const std::vector<double>& z) {
    calvex::PackageThermo thermo(ref.package, ref.package, ref.cm->GetCompList());
    calvex::FlashEngine engine(thermo);
    calvex::FlashSpec spec;
    spec.T = T;
    spec.P = P;
    const calvex::FlashResult r = engine.Flash(spec, z, calvex::EngineSettings());
    if (r.hr != S_OK) return -1.0;
    for (const calvex::FlashPhase& p : r.phases)
        if (p.label == calvex::PhaseLabel::Vapour) return p.fraction;
    return 0.0;
}

TEST_F(ModelEvaluationTest, KijWrittenThroughThePRObjectChangesTheNextFlash) {
    SetUpPengRobinson();
    const double kij = 0.1, T = 250.0, P = 2000.0;  // K, kPa: two phases
    const std::vector<double> z{0.3, 0.7};
    Reference before("pr");
    Reference after("pr", &kij);
    const double beta0 = FrameworkVapourFraction(*m_setup, T, P, z);
    EXPECT_NEAR(beta0, EngineVapourFraction(before, T, P, z), 1e-9);
    EXPECT_GT(beta0, 0.0);
    EXPECT_LT(beta0, 1.0);

    IIPSpecifiedValue* put = Parameters<IIPSpecifiedValue>("PR");
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->PutSpecifiedValue(0, 0, 1, kij), S_OK);
    put->Release();
    const double beta1 = FrameworkVapourFraction(*m_setup, T, P, z);
    EXPECT_NEAR(beta1, EngineVapourFraction(after, T, P, z), 1e-9);
    EXPECT_GT(std::fabs(beta1 - beta0), 1e-3);
    std::printf("vapour fraction kij database %.9f, kij 0.1 %.9f\n", beta0, beta1);
}

}  // namespace
