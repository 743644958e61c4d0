// The flash engine of the property framework's stand-in over the catalogue's
// Peng-Robinson package for a list of databank components, with the
// material-balance check its tests share, and the requests, constants and
// readings the engine's tests write alike.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "HostTest.h"
#include "calvex/FlashEngine.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"

namespace flashcase {

// The empty value: a quantity not given.
constexpr double kNone = -32767.0;

// A request at T (K) and P (kPa), with a vapour fraction where given.
inline calvex::FlashSpec Spec(double T, double P, double vapourFraction = kNone) {
    calvex::FlashSpec s;
    s.T = T;
    s.P = P;
    s.vapourFraction = vapourFraction;
    return s;
}

// The fraction of a result's phases named vapour.
inline double VapourFraction(const calvex::FlashResult& r) {
    double v = 0.0;
    for (const calvex::FlashPhase& p : r.phases) v += p.label == calvex::PhaseLabel::Vapour ? p.fraction : 0.0;
    return v;
}

// A component's critical temperature (K), pressure (kPa), acentric factor
// and critical volume (m3/kmol; kNone: not given).
struct Constants {
    double Tc, Pc, w, Vc = kNone;
};

}  // namespace flashcase

class FlashEngineCase : public HostTest {
protected:
    void Build(const std::vector<long>& ids) {
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_cm = std::make_unique<ComponentManager>(nullptr);
        for (long id : ids) ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 0)) << id;
        m_package = m_cm->GetPP(Text("pr"));
        ASSERT_NE(m_package, nullptr);
        m_thermo = std::make_unique<calvex::PackageThermo>(m_package, m_package, m_cm->GetCompList());
        ASSERT_TRUE(m_thermo->Usable());
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
    }
    void TearDown() override {
        m_engine.reset();
        m_thermo.reset();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }

    // The first c.size() components of the case given only the constants c
    // (the engine and the package's thermodynamics are to be made again).
    void GiveConstants(const std::vector<flashcase::Constants>& c) {
        const auto status = static_cast<FenwixEnums::PropertyStatus>(2);
        for (size_t i = 0; i < c.size(); ++i) {
            ComponentInfo* info = (*m_cm->GetCompList())[static_cast<int>(i)]->GetComponent();
            info->BasicPut(FenwixEnums::CriticalTemperature, c[i].Tc, status);
            info->BasicPut(FenwixEnums::CriticalPressure, c[i].Pc, status);
            info->BasicPut(FenwixEnums::AcentricFactor, c[i].w, status);
            info->BasicPut(FenwixEnums::CriticalVolume, c[i].Vc, status);
        }
    }

    // Largest |sum_k beta_k x_ik - z_i| of a result.
    static double BalanceGap(const calvex::FlashResult& r, const std::vector<double>& z) {
        double gap = 0.0;
        for (size_t i = 0; i < z.size(); ++i) {
            double s = 0.0;
            for (const calvex::FlashPhase& p : r.phases) s += p.fraction * p.x[i];
            gap = std::max(gap, std::fabs(s - z[i]));
        }
        return gap;
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    PropertyPackage* m_package = nullptr;
    std::unique_ptr<calvex::PackageThermo> m_thermo;
    std::unique_ptr<calvex::FlashEngine> m_engine;
    calvex::EngineSettings m_settings;
};
