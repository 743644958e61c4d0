/*
 * Builds a working property package from a list of databank ids and takes it down again after each
 * test. Build fills a set-up object and a component manager with the same compounds, lets the
 * set-up create the vapour and liquid models, then wires a PropertyPackage and a FlashControl to
 * the set-up's managers. Where the liquid model is not the Peng-Robinson file, a ModelEngine that
 * reads ln phi from the two model packages is put into the flash manager. SetNrtl needs the set-up
 * that Build makes, and TearDown unhooks the engine before the objects it points to are released.
 */
#include "DiagramCase.h"
#include "support/SetupCompounds.h"
#include "support/TextbookAntoine.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "calvex/FlashEngine.h"
#include "calvex/FlashManager.h"
#include "calvex/PropertyManager.h"
#include "calvex/StandInCompound.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundLoader.h"
#include "calvex_api/FlashControl.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/CalvexApi.h"
#include "calvex_api/ModelSet.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "framework/COMPropertyMaps.h"
#include "host/Module.h"
#include "oswin/Bstr.h"

namespace diagtest {

namespace {

// ln phi of the framework's vapour and liquid model packages, for the flash
// engine; critical constants from the components, ideal K values from
// Wilson's correlation.
class ModelThermo : public calvex::FlashThermo {
public:
    ModelThermo(PropertyPackage* vapour, PropertyPackage* liquid, ComponentList* list)
        : m_vapour(vapour), m_liquid(liquid), m_list(list), m_info(list) {}
    int NC() const override { return static_cast<int>(m_list->NC()); }
    bool SameFormulation() const override { return false; }
    bool LnPhi(calvex::PhaseModel m, double T, double P, const double* x, double* lnPhi) override {
        // The two packages are chosen by an explicit phase, so a request for whichever phase is
        // stable cannot be answered and is refused rather than guessed.
        if (m == calvex::PhaseModel::Stable) return false;
        const bool vap = m == calvex::PhaseModel::Vapour;
        const FenwixEnums::Phases row = vap ? FenwixEnums::Vapour : FenwixEnums::Liquid1;
        Property* p = (vap ? m_vapour : m_liquid)->GetMajorProp(row, FenwixEnums::LnFugCoeff);
        if (!p) return false;
        // The state goes into m_info first because VectorCalc reads temperature, pressure, phase
        // and composition from there and not from arguments.
        Load(row, T, P, x);
        const double* v = p->VectorCalc(&m_info);
        if (!v) return false;
        // The result is copied out, so the caller's buffer must hold NC() values and does not
        // depend on the property's own storage.
        std::copy(v, v + NC(), lnPhi);
        return true;
    }
    bool Enthalpy(calvex::PhaseModel, double, double, const double*, double&) override { return false; }
    bool Entropy(calvex::PhaseModel, double, double, const double*, double&) override { return false; }
    bool Volume(calvex::PhaseModel m, double T, double P, const double* x, double& V) override {
        const bool vap = m == calvex::PhaseModel::Vapour;
        const FenwixEnums::Phases row = vap ? FenwixEnums::Vapour : FenwixEnums::Liquid1;
        Property* p = (vap ? m_vapour : m_liquid)->GetMajorProp(row, FenwixEnums::Volume);
        if (!p) return false;
        Load(row, T, P, x);
        V = p->Calc(&m_info);
        // -32767 is the framework's empty value; here it means the volume could not be calculated,
        // and it must not reach the engine as a number.
        return V != -32767.0;
    }
    bool Critical(int i, double& Tc, double& Pc, double& Vc, double& w) const override {
        ComponentInfo* c = (*m_list)[i]->GetComponent();
        Tc = c->BasicGet(FenwixEnums::CriticalTemperature);
        Pc = c->BasicGet(FenwixEnums::CriticalPressure);
        Vc = c->BasicGet(FenwixEnums::CriticalVolume);
        w = c->BasicGet(FenwixEnums::AcentricFactor);
        return true;
    }
    bool LnIdealK(double T, double P, double* lnK) override {
        for (int i = 0; i < NC(); ++i) {
            double Tc, Pc, Vc, w;
            Critical(i, Tc, Pc, Vc, w);
            // Wilson's correlation in logarithmic form. With w = 0, Tc/T = 1.2 and Pc/P = 10 it
            // gives ln 10 + 5.373 * (1 - 1.2) = 2.303 - 1.075 = 1.228, so K is about 3.4. At T =
            // Tc the second term vanishes and K is simply Pc/P.
            lnK[i] = std::log(Pc / P) + 5.373 * (1.0 + w) * (1.0 - Tc / T);
        }
        return true;
    }

private:
    // Overwrites the one PropertyInfo that LnPhi and Volume share, so each of them calls this
    // right before it calculates. x must hold NC() fractions in the order of the component list.
    void Load(FenwixEnums::Phases row, double T, double P, const double* x) {
        m_info.SetTemperature(T);
        m_info.SetPressure(P);
        m_info.SetPhaseType(row);
        m_info.ResetComposition();
        std::copy(x, x + NC(), m_info.GetComposition());
    }
    PropertyPackage* m_vapour;
    PropertyPackage* m_liquid;
    ComponentList* m_list;
    PropertyInfo m_info;
};

struct ModelEngine : calvex::IFlashEngine {
    ModelEngine(PropertyPackage* v, PropertyPackage* l, ComponentList* list) : thermo(v, l, list), engine(thermo) {}
    calvex::FlashResult Flash(const calvex::FlashSpec& spec, const std::vector<double>& z,
                              const calvex::EngineSettings& s) override {
        return engine.Flash(spec, z, s);
    }
    // Declared before the engine because members are constructed in declaration order and the
    // engine's constructor takes this object.
    ModelThermo thermo;
    calvex::FlashEngine engine;
};
}  // namespace

void DiagramCase::SetUp() {
    HostTest::SetUp();
    ComponentDBManager::SetHierarchy(Text());
    m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    plat::HostLog().Clear();
}

// Undoes Build from the outside in: the flash manager lets go of the engine, then the engine,
// control and package go, and only then the component manager and set-up they were wired to.
// Resetting a null pointer does nothing, so this also works after a Build that stopped halfway.
void DiagramCase::TearDown() {
    if (m_setup && m_setup->GetCOMFlashManager())
        static_cast<calvex::FlashManager*>(m_setup->GetCOMFlashManager())->SetEngine(nullptr);
    m_engine.reset();
    m_control.reset();
    m_package.reset();
    SetCOMPropertyEnumerationRegistry(nullptr);
    m_cm.reset();
    m_setup.reset();
    m_fpm.reset();
    ComponentDBManager::SetHierarchy(Text());
    HostTest::TearDown();
}

void DiagramCase::AddCompound(long id) {
    support::AppendCompound(*m_setup, id);
}

void DiagramCase::Build(const std::vector<long>& ids, const char* vapourFile, const char* liquidFile,
                        const std::vector<Antoine>& antoine) {
    using namespace FenwixEnums;
    m_setup = std::make_unique<COMFPackSetup>(nullptr, COMFPackSetupObject);
    ASSERT_TRUE(m_setup->IsCOMCalvexCreationOK());
    m_cm = std::make_unique<ComponentManager>(nullptr);
    m_cm->SetCOMCompoundCollection(m_setup->GetCOMCompoundCollection());
    // Both collections receive the ids in the same order, so index n means the same compound in
    // the set-up and in the component manager.
    for (size_t n = 0; n < ids.size(); ++n) {
        AddCompound(ids[n]);
        ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(ids[n]), 2)) << ids[n];
    }
    // Equation n belongs to ids[n]. With three ids and one equation only the first component is
    // changed, and equations beyond the last id are ignored.
    for (size_t n = 0; n < antoine.size() && n < ids.size(); ++n) {
        // ln P/kPa = A - B/(t + C), t in C, in place of the databank's
        // equation whatever its shape. In COM mode the component writes the
        // coefficients through to its compound, which the models read.
        ComponentInfo* c = (*m_cm->GetCompList())[static_cast<int>(n)]->GetComponent();
        textbook::PutAntoine(c, antoine[n].A, antoine[n].B, antoine[n].C);
        // A fatal assertion inside a helper returns from that helper alone, so the test's failure
        // flag is checked here to stop Build too.
        if (HasFatalFailure()) return;
    }
    m_setup->SetVaporXMLFile(Text(vapourFile));
    m_setup->SetLiquidXMLFile(Text(liquidFile));
    ASSERT_TRUE(m_setup->ParseXMLFilesAndCreatePropObjects(2));
    ASSERT_TRUE(m_setup->FinishPkg());
    ASSERT_TRUE(m_setup->SetIPModelsInfo());
    if (std::string(liquidFile) != "liquid_pr.xml") {
        auto* manager = dynamic_cast<calvex::PropertyManager*>(m_setup->GetCOMPropertyManager());
        ASSERT_NE(manager, nullptr);
        ComponentManager* cm = manager->GetComponentManager();
        ASSERT_NE(cm, nullptr);
        auto engine = std::make_shared<ModelEngine>(manager->GetPackage(calvex::PropertyManager::VapourModel),
                                                    manager->GetPackage(calvex::PropertyManager::LiquidModel),
                                                    cm->GetCompList());
        static_cast<calvex::FlashManager*>(m_setup->GetCOMFlashManager())->SetEngine(engine);
        // Keeps a share of the engine for the life of the test. A shared_ptr<void> made from a
        // typed one still runs the ModelEngine destructor.
        m_engine = engine;
    }
    SetCOMPropertyEnumerationRegistry(COMFPackSetup::SharedRegistry());
    m_package = std::make_unique<PropertyPackage>("com");
    m_package->SetCOMPropertyManager(m_setup->GetCOMPropertyManager());
    m_package->SetCOMCalvexEnum(COMFPackSetup::SharedRegistry());
    m_package->SetCOMFlashMgr(m_setup->GetCOMFlashManager());
    IFlashControl* control = nullptr;
    ASSERT_TRUE(m_setup->GetFlashCtl(&control));
    m_control = std::make_unique<FlashControl>();
    m_control->SetCOMFlashControl(control);
    // Gives back the reference obtained from GetFlashCtl, after the pointer has been handed to
    // m_control.
    control->Release();
}

// Fills three parameter panes, each in both directions. The short overload called as (0, 1, 100,
// 200, 0.3) puts zeros in pane 0, 100 at (0,1) and 200 at (1,0) in pane 1, and 0.3 at both places
// in pane 2.
void DiagramCase::SetNrtl(int i, int j, double aij, double aji, double bij, double bji, double alpha) {
    BSTR name = plat::ToBstr("NRTL");
    IDispatch* object = nullptr;
    ASSERT_EQ(m_setup->GetCOMPropertyManager()->get_InteractionParameters(name, &object), S_OK);
    SysFreeString(name);
    IIPSpecifiedValue* put = nullptr;
    ASSERT_EQ(object->QueryInterface(IIPSpecifiedValue::iid, reinterpret_cast<void**>(&put)), S_OK);
    object->Release();
    // The framework's NRTL panes: a_ij, b_ij, alpha.
    EXPECT_EQ(put->PutSpecifiedValue(0, i, j, aij), S_OK);
    EXPECT_EQ(put->PutSpecifiedValue(0, j, i, aji), S_OK);
    EXPECT_EQ(put->PutSpecifiedValue(1, i, j, bij), S_OK);
    EXPECT_EQ(put->PutSpecifiedValue(1, j, i, bji), S_OK);
    EXPECT_EQ(put->PutSpecifiedValue(2, i, j, alpha), S_OK);
    EXPECT_EQ(put->PutSpecifiedValue(2, j, i, alpha), S_OK);
    put->Release();
}

ComponentList* DiagramCase::List() const {
    return m_cm ? m_cm->GetCompList() : nullptr;
}

std::string PictureFolder() {
    char buf[PATH_MAX] = {0};
    // readlink does not terminate the text, so its count fixes the length. A failed call gives -1
    // and the temporary directory is used instead.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    std::filesystem::path dir =
        n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path()
              : std::filesystem::temp_directory_path();
    dir /= "diagram_pictures";
    std::error_code ec;
    // The error_code form does not throw, and a folder that already exists is no error. The path
    // is returned even when it could not be created.
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

}  // namespace diagtest
