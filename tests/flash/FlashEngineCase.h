// The flash engine of the property framework's stand-in over the catalogue's
// Peng-Robinson package for a list of databank components, with the
// material-balance check its tests share.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "HostTest.h"
#include "calvex/FlashEngine.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"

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
