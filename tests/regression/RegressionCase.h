// Shared fixture of the regression tests: the host, a fluid package manager
// and one fluid package holding databank components (ids of
// component_ids.csv), and a pure-component experiment attached to it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "regression/PureComponentDataSet.h"
#include "regression/PureComponentExperiment.h"
#include "support/HostLogTraces.h"

namespace regtest {

// Databank ids (component_ids.csv).
constexpr long kHexane = 8, kWater = 19;

class RegressionCase : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The questions these tests do not decline themselves are confirmed,
        // as the user at the host would (unscripted, the host answers no).
        plat::Host().defaultAnswer = 1;
        ComponentDBManager::SetHierarchy(Text());
        fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        fp = fpm->CreateFluidPackage();
        ASSERT_NE(fp, nullptr);
        plat::HostLog().Clear();
    }
    void TearDown() override {
        experiment.reset();
        plat::DeleteMarkedObjects();
        fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }

    // Puts the databank components into the package, in this order, as the
    // user does: through the package and its set-up in the property framework.
    void Components(const std::vector<long>& ids) {
        for (long id : ids) ASSERT_TRUE(fp->AddComponent(id)) << id;
    }
    // Puts a completed databank component into the package's list without
    // telling the package's dependents.
    void AddUnannounced(long id) {
        ComponentInfo* c =
            FluidPackageManager::CompDBMan ? FluidPackageManager::CompDBMan->GetAndFinish(id) : nullptr;
        ASSERT_NE(c, nullptr);
        fp->CompList()->AddComponent(c);
    }
    ComponentInfo* Component(int i) const { return experiment ? experiment->GetComponent(i) : nullptr; }

    // A new experiment, attached to the package when attach is set.
    PureComponentExperiment& NewExperiment(bool attach = true) {
        experiment = std::make_unique<PureComponentExperiment>(nullptr);
        if (attach) experiment->SetFluidPackage(fp, 1);
        return *experiment;
    }

    // Types the points (T in K, value as shown) into a data set, as the
    // host does (the extra row takes each new point).
    static void Type(PureComponentDataSet& set, const std::vector<double>& T, const std::vector<double>& y) {
        for (size_t i = 0; i < T.size(); ++i) {
            set.Specify(VarDescription(Text::Format(":Temperature.301.%d", static_cast<int>(i))), T[i]);
            set.Specify(VarDescription(Text::Format(":ExtraData.301.%d", static_cast<int>(i))), y[i]);
        }
    }

    std::unique_ptr<FluidPackageManager> fpm;
    FluidPackage* fp = nullptr;
    std::unique_ptr<PureComponentExperiment> experiment;
};

}  // namespace regtest

namespace regtest {

using testsupport::Traces;

// A free-standing component with a molecular weight (empty for none) and a
// polynomial equation y = c0 + c1 T + ... of one property over 200-600 K.
inline std::unique_ptr<ComponentInfo> PolynomialComponent(double mw, FenwixEnums::TDep t,
                                                          const std::vector<double>& c) {
    auto comp = std::make_unique<ComponentInfo>(nullptr, Text());
    comp->BasicPut(FenwixEnums::MolecularWeight, mw, static_cast<FenwixEnums::PropertyStatus>(2));
    comp->CreateEqObject(t, FenwixEnums::Poly1, FenwixEnums::Xvar, FenwixEnums::Xvar,
                         FenwixEnums::ExtrapMethodNone, FenwixEnums::ExtrapMethodNone,
                         static_cast<unsigned>(c.size()), 1.0, 1.0, 200.0, 600.0, c.data());
    return comp;
}

}  // namespace regtest
