// Fixture of the fluid-phase regression tests: the host, a fluid package of
// databank components with a chosen pair of models, and a fluid-phase
// experiment attached to it. Also reads the published methyl ethyl ketone /
// toluene set of the data folder.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BinaryPoint.h"
#include "HostTest.h"
#include "bramcore/GetCOMCALVEXDir.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "nexum/Viewable.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/FluidPhaseExperiment.h"
#include "support/HostLogTraces.h"
#include "support/PackageCase.h"
#include "support/TextbookAntoine.h"

namespace fpx {

constexpr double kEmpty = -32767.0;
// Databank ids (component_ids.csv).
constexpr long kToluene = 16, kWater = 19, kMEK = 601;

using testsupport::Traces;

// One point of a published set.
struct Point {
    double P, x1, y1;
};

// The points of data/mek_toluene_50C.txt (P kPa, x1, y1), end points included.
inline std::vector<Point> MekTolueneTable() {
    std::ifstream in(std::string(PHASELIB_TEST_DATA) + "/mek_toluene_50C.txt");
    std::vector<Point> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Point p{};
        if (s >> p.P >> p.x1 >> p.y1) out.push_back(p);
    }
    return out;
}

// The points of the published set without its end points (pure components).
inline std::vector<Point> MekTolueneInnerPoints() {
    std::vector<Point> out;
    for (const Point& p : MekTolueneTable())
        if (p.x1 > 0.0 && p.x1 < 1.0) out.push_back(p);
    return out;
}

// Gives the first two components of the list vapour pressures through
// ln P/kPa = A - B/(t + C), t in C, with B and C of methyl ethyl ketone and
// toluene from Smith, Van Ness and Abbott, 7th ed., Table B.2 (2838.24,
// 218.690; 3056.96, 217.625) and A chosen so that P at 50 C is the value of
// their Table 12.1 (36.09 and 12.30 kPa).
inline void UseTableVapourPressures(ComponentList* list) {
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->NC(), 2u);
    const double psat[2] = {36.09, 12.30}, B[2] = {2838.24, 3056.96}, C[2] = {218.690, 217.625};
    for (int n = 0; n < 2; ++n) {
        const double A = std::log(psat[n]) + B[n] / (50.0 + C[n]);
        textbook::PutAntoine((*list)[n]->GetComponent(), A, B[n], C[n]);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Lambda12 and Lambda21 of the package's Wilson set at T (K):
// Lambda_ij = (V_j / V_i) exp(-(a_ij + b_ij T)/(R T)), R in cal/(mol K).
inline std::array<double, 2> WilsonLambdas(FluidPackage* fp, double T) {
    constexpr double kRcal = 1.98721;
    IPInfo* ip = fp->GetComponentManager()->GetIP(Text("wl"));
    ComponentList* list = fp->CompList();
    const double V1 = (*list)[0]->GetComponent()->BasicGet(FenwixEnums::WilsonMolarVolume);
    const double V2 = (*list)[1]->GetComponent()->BasicGet(FenwixEnums::WilsonMolarVolume);
    auto term = [&](int i, int j) {
        const double b = ip->GetKij(i, j, 1);
        return ip->GetKij(i, j, 0) + (b == kEmpty ? 0.0 : b) * T;
    };
    return {V2 / V1 * std::exp(-term(0, 1) / (kRcal * T)), V1 / V2 * std::exp(-term(1, 0) / (kRcal * T))};
}

class FPExperimentCase : public PackageCase {
protected:
    void TearDown() override {
        experiment.reset();
        plat::DeleteMarkedObjects();
        PackageCase::TearDown();
    }
    // Copies a model file of the data folder into the models directory, so
    // that the next package set-up offers it.
    static void InstallModelFile(const char* name) {
        char dir[2048];
        ASSERT_EQ(GetCOMCALVEXDir("ModelsPath", dir, sizeof dir), 1);
        std::ifstream in(std::string(PHASELIB_TEST_DATA) + "/" + name, std::ios::binary);
        std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
        out << in.rdbuf();
    }
    // A package of the components with the models; prepare runs on the
    // component list before the models are chosen.
    FluidPackage* Package(const std::vector<long>& ids, const char* vapour, const char* liquid,
                          void (*prepare)(ComponentList*) = nullptr) {
        FluidPackage* fp = PackageCase::Package(ids);
        if (!fp) return nullptr;
        if (prepare) prepare(fp->CompList());
        COMFPackSetup* setup = fp->GetCOMSetup();
        EXPECT_NE(setup, nullptr);
        if (!setup) return nullptr;
        setup->SetSelectedModels(Text(vapour), Text(liquid));
        EXPECT_TRUE(setup->UpdateCOMCalvex(false));
        EXPECT_TRUE(fp->DoesPropertyPackageExist());
        return fp;
    }
    FluidPhaseExperiment& NewExperiment(FluidPackage* fp) {
        experiment = std::make_unique<FluidPhaseExperiment>(nullptr);
        if (fp) experiment->SetFluidPackage(fp, 1);
        return *experiment;
    }
    // Fixes every parameter of every set but the named one.
    void OnlyRegress(const char* name) {
        for (int s = 0; s < experiment->GetNumberOfIPSets(); ++s) {
            IPOptimizationInfo* set = experiment->GetIPSet(s);
            if (set->Name() == Text(name)) continue;
            for (int k = 0; k < set->Panes(); ++k)
                for (int r = 0; r < set->NC(); ++r)
                    for (int c = 0; c < set->NC(); ++c) set->SetStatus(k, r, c, IPOptimizationInfo::Fixed);
        }
    }
    // An isothermal VLE set of the published points (inner points only).
    FluidPhaseDataSet* MekTolueneSet(FluidPhaseDataSet::OFType of) {
        FluidPhaseDataSet* set = experiment->AddDataSet();
        set->SetDataSetType(FluidPhaseDataSet::PXYConstantT, false);
        set->SetObjectiveFunction(of);
        for (const Point& p : MekTolueneInnerPoints()) AddBinaryPoint(set, 323.15, p.P, p.x1, p.y1);
        return set;
    }
    static bool Traced(const char* key) {
        const std::string text = FindString(Text(key)).str();
        for (const std::string& t : Traces())
            if (t == text) return true;
        return false;
    }
    IPInfo* CaseSet(FluidPackage* fp, const char* key) { return fp->GetComponentManager()->GetIP(Text(key)); }

    std::unique_ptr<FluidPhaseExperiment> experiment;
};

}  // namespace fpx
