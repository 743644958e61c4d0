// The base of the fixtures that build fluid packages: the test host, the
// process's component database on its default hierarchy, a fluid package
// manager of the case, and a package made from databank ids.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"

class PackageCase : public HostTest {
public:
    // Chooses both phase models of the package by name ("Peng-Robinson",
    // "Ideal Gas", "Ideal Solution", "Steam") and builds its property package.
    static bool SetModels(FluidPackage* fp, const char* vapour, const char* liquid) {
        COMFPackSetup* setup = fp->GetCOMSetup();
        if (!setup) return false;
        setup->SetSelectedModels(Text(vapour), Text(liquid));
        return setup->UpdateCOMCalvex(false) && fp->DoesPropertyPackageExist();
    }

protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        plat::HostLog().Clear();
    }
    void TearDown() override {
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // A new package of the manager with the components, in the order given.
    FluidPackage* Package(const std::vector<long>& ids) {
        FluidPackage* fp = m_fpm->CreateFluidPackage();
        EXPECT_NE(fp, nullptr);
        if (!fp) return nullptr;
        for (long id : ids) EXPECT_TRUE(fp->AddComponent(id)) << "component " << id;
        return fp;
    }
    // Sets the molecular weight and liquid density of component i of the package.
    static void SetConstants(FluidPackage* fp, int i, double mw, double rho) {
        ComponentInfo* c = (*fp->CompList())[i]->GetComponent();
        c->BasicPut(FenwixEnums::MolecularWeight, mw, static_cast<FenwixEnums::PropertyStatus>(0));
        c->BasicPut(FenwixEnums::StdLiquidDensity, rho, static_cast<FenwixEnums::PropertyStatus>(0));
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
};
