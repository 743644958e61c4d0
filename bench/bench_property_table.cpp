// Property-table grid on Peng-Robinson propane/n-butane (0.4/0.6 mole):
// temperature 0 to 90 C in 10 steps at 500 kPa, the rows crossing the
// two-phase region, with enthalpy, density and Cp selected. One benchmark
// iteration calculates the whole grid of 10 points (walk, flash through the
// flash driver, phase properties and rows).
//
// Instructions per grid point: bench/callgrind.sh build-release . bench_bench_property_table
// and divide the figure by 10.
#include <benchmark/benchmark.h>

#include <memory>

#include "FixedIterations.h"
#include "TestHost.h"
#include "calvex/StandInCompound.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "streams/PropertyTable.h"

namespace {

constexpr int kPoints = 10;

struct Case {
    plat::TestHost host;
    std::unique_ptr<FluidPackageManager> fpm;
    MajorPropertyList selected;
    int basis = 0;
    std::unique_ptr<PropViewGrid> grid;
    FluidPackage* fp = nullptr;

    Case() {
        host.Start();
        ComponentDBManager::SetHierarchy(Text());
        fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        calvex::SetCompoundSource([](const Text&, long id) -> ComponentInfo* {
            ComponentDBManager* db = FluidPackageManager::CompDBMan;
            return db ? db->GetAndFinish(id) : nullptr;
        });
        fp = fpm->CreateFluidPackage();
        fp->AddComponent(3);  // propane (component_ids.csv)
        fp->AddComponent(5);  // n-butane
        fp->GetCOMSetup()->SetSelectedModels(Text("Peng-Robinson"), Text("Peng-Robinson"));
        fp->GetCOMSetup()->UpdateCOMCalvex(false);
        for (int k : {FenwixEnums::Enthalpy, FenwixEnums::Density, FenwixEnums::Cp})
            selected.push_back(new PropViewMPropertyVariable(k, Text("p")));
        grid = std::make_unique<PropViewGrid>(&selected, &basis);
        grid->SetFluidPackage(fp);
        grid->RebuildVariables();
        grid->TemperatureVar().SetLower(0.0);
        grid->TemperatureVar().SetUpper(90.0);
        grid->TemperatureVar().SetSteps(kPoints);
        grid->PressureVar().SetLower(500.0);
        grid->Compositions()[0]->SetLower(0.4);
    }
};

Case& TheCase() {
    static Case* c = new Case;  // never torn down: the host outlives the benchmarks
    return *c;
}

}  // namespace

__attribute__((noinline)) size_t CalculateGrid() {
    Case& c = TheCase();
    c.grid->Calculate();
    return c.grid->RowCount();
}

namespace {

void BM_PropertyTableGrid10(benchmark::State& state) {
    CalculateGrid();  // the flash objects are built on the first calculation
    for (auto _ : state) benchmark::DoNotOptimize(CalculateGrid());
    state.counters["points"] = static_cast<double>(TheCase().grid->RowCount());
    state.counters["solved"] = static_cast<double>(TheCase().grid->FlashCount());
}

}  // namespace

BENCHMARK(BM_PropertyTableGrid10)->Apply(FixedIterations);
