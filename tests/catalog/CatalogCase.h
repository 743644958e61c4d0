// A case for the catalogue tests: the fluid-package manager the component
// database needs, a component manager with databank components (ids of
// component_ids.csv) and a calculation state over its list.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "HostTest.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

namespace catalogtest {

// Databank ids (component_ids.csv).
constexpr long kMethane = 1, kPropane = 3, kHexane = 8, kDecane = 12, kBenzene = 17, kWater = 19, kEthanol = 451;

class CatalogCase : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    }
    void TearDown() override {
        m_info.reset();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }

    // A new component manager holding the components, in this order.
    void Components(const std::vector<long>& ids) {
        m_info.reset();
        m_cm = std::make_unique<ComponentManager>(nullptr);
        for (long id : ids) ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 0)) << id;
        m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
    }

    PropertyInfo& State(double T, double P, const std::vector<double>& x) {
        m_info->SetTemperature(T);
        m_info->SetPressure(P);
        double sum = 0.0;
        for (double v : x) sum += v;
        for (size_t i = 0; i < x.size(); ++i) m_info->GetComposition()[i] = x[i] / sum;
        return *m_info;
    }
    static double Scalar(PropertyPackage* pp, FenwixEnums::Phases ph, FenwixEnums::MajorProperty mp,
                         PropertyInfo& info) {
        Property* p = pp ? pp->GetMajorProp(ph, mp) : nullptr;
        return p ? p->Calc(&info) : -32767.0;
    }
    static std::vector<double> Vector(PropertyPackage* pp, FenwixEnums::Phases ph,
                                      FenwixEnums::MajorProperty mp, PropertyInfo& info) {
        Property* p = pp ? pp->GetMajorProp(ph, mp) : nullptr;
        const double* v = p ? p->VectorCalc(&info) : nullptr;
        return v ? std::vector<double>(v, v + info.GetNC()) : std::vector<double>();
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    std::unique_ptr<PropertyInfo> m_info;
};

}  // namespace catalogtest
