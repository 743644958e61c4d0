// A case for the heat-of-mixing and parameter-estimation tests: a component
// manager with databank components (ids of component_ids.csv), the
// catalogue's packages fetched by key, and a stand-in property manager that
// answers a package's scalar properties through the property framework.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "calvex/Calvex.h"
#include "calvex/CompoundCollection.h"
#include "calvex/PropertyManager.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/CalvexApi.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/Messages.h"

namespace heatmixtest {

// Databank ids (component_ids.csv).
constexpr long kMethane = 1, kToluene = 16, kBenzene = 17, kWater = 19, kHydrogen = 20, kHelium = 357,
               kEthanol = 451;

class HeatMixCase : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    }
    void TearDown() override {
        DetachStandIn();
        m_info.reset();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }

    // A new component manager holding the components, in this order.
    void Components(const std::vector<long>& ids) {
        DetachStandIn();
        m_info.reset();
        m_cm = std::make_unique<ComponentManager>(nullptr);
        for (long id : ids) ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 0)) << id;
        m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
    }

    PropertyInfo& State(double T, double P, const std::vector<double>& x) {
        m_info->ResetComposition();
        m_info->SetTemperature(T);
        m_info->SetPressure(P);
        for (size_t i = 0; i < x.size(); ++i) m_info->GetComposition()[i] = x[i];
        return *m_info;
    }

    // Has a stand-in property manager answer the package's scalar
    // properties (both phase models) over the case's components.
    void AttachStandIn(PropertyPackage* package) {
        calvex::RegisterClasses();
        ASSERT_EQ(CoCreateInstance(CLSID_PropertyEnumerationRegistry, nullptr, 23,
                                   IPropertyEnumerationRegistry::iid, reinterpret_cast<void**>(&m_registry)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_CalvexPropertyManager, nullptr, 23, ICalvexPropertyManager::iid,
                                   reinterpret_cast<void**>(&m_manager)),
                  S_OK);
        SetCOMPropertyEnumerationRegistry(m_registry);
        auto* standIn = static_cast<calvex::PropertyManager*>(m_manager);
        standIn->SetComponentManager(m_cm.get());
        standIn->SetPackage(calvex::PropertyManager::VapourModel, package);
        standIn->SetPackage(calvex::PropertyManager::LiquidModel, package);
        package->SetCOMPropertyManager(m_manager);
        package->SetCOMCalvexEnum(m_registry);
        m_attached = package;
        // The case's compounds as the framework holds them, so that a part of
        // the case (a pair) is known by its case indexes.
        auto* compounds = new calvex::CompoundCollection;
        for (unsigned i = 0; i < m_cm->GetCompList()->NC(); ++i) {
            auto* c = new calvex::StandInCompound;
            compounds->AddCompound(c);
            c->Release();
        }
        m_cm->SetCOMCompoundCollection(compounds);
        compounds->Release();
    }
    void DetachStandIn() {
        if (m_attached) {
            m_attached->SetCOMPropertyManager(nullptr);
            m_attached->SetCOMCalvexEnum(nullptr);
            m_attached = nullptr;
        }
        if (m_manager) m_manager->Release();
        if (m_registry) m_registry->Release();
        if (m_manager || m_registry) SetCOMPropertyEnumerationRegistry(nullptr);
        m_manager = nullptr;
        m_registry = nullptr;
    }

    // The trace lines written since the log was last cleared.
    static std::vector<std::string> TraceLines() { return plat::HostLog().Keys(plat::LogKind::Trace); }
    static std::vector<std::string> TraceOf(std::initializer_list<const char*> keys) {
        std::vector<std::string> out;
        for (const char* k : keys) out.push_back(FindString(k).str());
        return out;
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    std::unique_ptr<PropertyInfo> m_info;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    ICalvexPropertyManager* m_manager = nullptr;
    PropertyPackage* m_attached = nullptr;
};

}  // namespace heatmixtest
