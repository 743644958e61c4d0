// Peng-Robinson PT flashes of a 10-component natural gas, at 250 K / 5000 kPa
// (two phases) and 320 K / 5000 kPa (one phase, decided by the stability
// test): through the flash driver (FlashManager::Execute, the stand-in's
// flash manager and phase collection) and through the flash engine alone;
// and the engine's PH flash at 5000 kPa and a TH flash at 250 K, both to the
// two-phase point's enthalpy, the gas's bubble pressure at 220 K and dew
// temperature at 4000 kPa, and a PT flash of a 40-component gas (C1 to C20
// and isomers) at 250 K / 5000 kPa. Where a flash's cost depends on the
// state: the gas's bubble point 0.1 K below its critical temperature (a
// saturation point beside the critical point), and PT flashes of an
// ethane/benzene/N2/n-octane feed over a 10 x 10 grid of 105-165 K by
// 500-4500 kPa, where a vapour and two liquids form (its counters give the
// mean and the median of the model evaluations a flash takes); and the
// bubble temperature of an equimolar methane/propane 10 kPa below the
// cricondenbar of its bubble curve (found as the bubble curve's highest
// pressure when the case is set up), where the curve passes that pressure
// twice within a few kelvin.
//
// Instructions per flash: bench/callgrind.sh build-release . bench_flash
// (PHASELIB_GRID_STATES=1 prints the evaluations of each state of the grid.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "FixedIterations.h"
#include "support/GoldenSection.h"
#include "TestHost.h"
#include "calvex/Calvex.h"
#include "calvex/FlashEngine.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/CalvexApi.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "oswin/Unknown.h"

namespace {

// Ethane, benzene, N2, n-octane (databank ids), a feed that splits into a
// vapour and two liquids at low temperatures.
const int kIds3[] = {2, 17, 13, 10};
const double kZ3[] = {0.50993859273385278, 0.17231323568733226, 0.27958647293706207, 0.038161698641752818};

// N2, CO2, C1, C2, C3, iC4, nC4, iC5, nC5, nC6 (databank ids, component_ids.csv).
const int kIds[] = {13, 14, 1, 2, 3, 4, 5, 6, 7, 8};
const double kZ[] = {0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012};

// The 40-component gas: methane 30 parts, the others 1/(1 + 0.1 i).
const int kIds40[] = {13, 14, 15, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 16, 17, 18, 24, 22,
                      31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 55, 56, 57, 58, 59, 60, 61, 62, 63, 80};

template <class I>
I* Create(REFCLSID clsid) {
    I* p = nullptr;
    CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p));
    return p;
}

// The case, built once and kept for the life of the program.
struct Case {
    plat::TestHost host;
    std::unique_ptr<FluidPackageManager> fpm;
    std::unique_ptr<ComponentManager> cm;
    PropertyPackage* pr = nullptr;
    std::unique_ptr<calvex::PackageThermo> thermo;
    std::unique_ptr<calvex::FlashEngine> engine;
    std::vector<double> z;
    calvex::EngineSettings settings;
    std::unique_ptr<PropertyPackage> com;
    std::unique_ptr<PropertyInfo> info;
    std::unique_ptr<FlashInfo> flashInfo;
    std::unique_ptr<FlashControl> control;
    std::unique_ptr<FlashManager> driver;
    std::unique_ptr<ComponentManager> cm40;
    std::unique_ptr<calvex::PackageThermo> thermo40;
    std::unique_ptr<calvex::FlashEngine> engine40;
    std::vector<double> z40;
    std::unique_ptr<ComponentManager> cmC1C3;
    std::unique_ptr<calvex::PackageThermo> thermoC1C3;
    std::unique_ptr<calvex::FlashEngine> engineC1C3;
    std::vector<double> zC1C3{0.5, 0.5};
    std::unique_ptr<ComponentManager> cm3;
    std::unique_ptr<calvex::PackageThermo> thermo3;
    std::unique_ptr<calvex::FlashEngine> engine3;
    std::vector<double> z3;
    long flashes = 0;

    Case() {
        host.Start();
        calvex::RegisterClasses();
        ComponentDBManager::SetHierarchy(Text());
        fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        cm = std::make_unique<ComponentManager>(nullptr);
        for (int id : kIds) cm->AddComponent(id, 0);
        pr = cm->GetPP(Text("pr"));
        thermo = std::make_unique<calvex::PackageThermo>(pr, pr, cm->GetCompList());
        engine = std::make_unique<calvex::FlashEngine>(*thermo);
        double sum = 0.0;
        for (double v : kZ) sum += v;
        for (double v : kZ) z.push_back(v / sum);

        auto* registry = Create<IPropertyEnumerationRegistry>(CLSID_PropertyEnumerationRegistry);
        auto* manager = Create<ICalvexPropertyManager>(CLSID_CalvexPropertyManager);
        auto* flash = Create<IFlashManager>(CLSID_CalvexFlashManager);
        SetCOMPropertyEnumerationRegistry(registry);
        auto* standin = static_cast<calvex::PropertyManager*>(manager);
        standin->SetComponentManager(cm.get());
        standin->SetPackage(calvex::PropertyManager::VapourModel, pr);
        standin->SetPackage(calvex::PropertyManager::LiquidModel, pr);
        flash->Initialize(manager);
        com = std::make_unique<PropertyPackage>("com");
        com->SetCOMPropertyManager(manager);
        com->SetCOMFlashMgr(flash);
        com->SetCOMCalvexEnum(registry);
        registry->Release();
        manager->Release();
        flash->Release();
        info = std::make_unique<PropertyInfo>(cm->GetCompList());
        flashInfo = std::make_unique<FlashInfo>(info.get(), 3);
        control = std::make_unique<FlashControl>();
        driver = std::make_unique<FlashManager>(com.get());

        cm40 = std::make_unique<ComponentManager>(nullptr);
        for (int id : kIds40) cm40->AddComponent(id, 0);
        PropertyPackage* pr40 = cm40->GetPP(Text("pr"));
        thermo40 = std::make_unique<calvex::PackageThermo>(pr40, pr40, cm40->GetCompList());
        engine40 = std::make_unique<calvex::FlashEngine>(*thermo40);
        double sum40 = 0.0;
        for (size_t i = 0; i < std::size(kIds40); ++i) {
            z40.push_back(kIds40[i] == 1 ? 30.0 : 1.0 / (1.0 + 0.1 * static_cast<double>(i)));
            sum40 += z40.back();
        }
        for (double& v : z40) v /= sum40;

        cmC1C3 = std::make_unique<ComponentManager>(nullptr);
        for (int id : {1, 3}) cmC1C3->AddComponent(id, 0);
        PropertyPackage* prC1C3 = cmC1C3->GetPP(Text("pr"));
        thermoC1C3 = std::make_unique<calvex::PackageThermo>(prC1C3, prC1C3, cmC1C3->GetCompList());
        engineC1C3 = std::make_unique<calvex::FlashEngine>(*thermoC1C3);

        cm3 = std::make_unique<ComponentManager>(nullptr);
        for (int id : kIds3) cm3->AddComponent(id, 0);
        PropertyPackage* pr3 = cm3->GetPP(Text("pr"));
        thermo3 = std::make_unique<calvex::PackageThermo>(pr3, pr3, cm3->GetCompList());
        engine3 = std::make_unique<calvex::FlashEngine>(*thermo3);
        z3.assign(std::begin(kZ3), std::end(kZ3));
    }
};

Case& TheCase() {
    static Case* c = new Case;  // never torn down: the host outlives the benchmarks
    return *c;
}

calvex::FlashSpec PT(double T, double P) {
    calvex::FlashSpec s;
    s.T = T;
    s.P = P;
    return s;
}

}  // namespace

// One flash each; not inlined so that callgrind can count them alone.
__attribute__((noinline)) size_t EngineFlash(const calvex::FlashSpec& s) {
    Case& c = TheCase();
    ++c.flashes;
    return c.engine->Flash(s, c.z, c.settings).phases.size();
}

__attribute__((noinline)) size_t EngineFlash40(const calvex::FlashSpec& s) {
    Case& c = TheCase();
    ++c.flashes;
    return c.engine40->Flash(s, c.z40, c.settings).phases.size();
}

__attribute__((noinline)) size_t EngineFlashC1C3(const calvex::FlashSpec& s) {
    Case& c = TheCase();
    ++c.flashes;
    return c.engineC1C3->Flash(s, c.zC1C3, c.settings).phases.size();
}

// The grid of three-phase states, one pass; the evaluations of each flash
// into evaluations.
__attribute__((noinline)) size_t GridFlashes(std::vector<long>* evaluations) {
    Case& c = TheCase();
    size_t phases = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const long before = c.engine3->Evaluations();
            ++c.flashes;
            phases += c.engine3->Flash(PT(105.0 + 60.0 * i / 9.0, 500.0 + 4000.0 * j / 9.0), c.z3, c.settings)
                          .phases.size();
            if (evaluations) evaluations->push_back(c.engine3->Evaluations() - before);
        }
    }
    return phases;
}

__attribute__((noinline)) int DriverFlash(double T, double P) {
    Case& c = TheCase();
    PhaseInfo* feed = c.flashInfo->GetPhase(0);
    for (size_t i = 0; i < c.z.size(); ++i) feed->GetComposition()[i] = c.z[i];
    feed->SetTemperature(T);
    feed->SetPressure(P);
    ++c.flashes;
    return c.driver->Execute(PTFlash, c.flashInfo.get(), c.control.get());
}

namespace {

void Report(benchmark::State& state) {
    state.counters["flashes"] = static_cast<double>(TheCase().flashes);
}

void BM_EngineTwoPhase(benchmark::State& state) {
    TheCase();
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(PT(250.0, 5000.0)));
    Report(state);
}
void BM_EngineOnePhase(benchmark::State& state) {
    TheCase();
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(PT(320.0, 5000.0)));
    Report(state);
}
void BM_EnginePH(benchmark::State& state) {
    Case& c = TheCase();
    calvex::FlashSpec ph;
    ph.P = 5000.0;
    if (!c.engine->ResultEnthalpy(c.engine->Flash(PT(250.0, ph.P), c.z, c.settings), ph.H)) {
        state.SkipWithError("no enthalpy at 250 K");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(ph));
    Report(state);
}
// An enthalpy at fixed T: the pressure sought, from the enthalpy of the
// two-phase flash at 250 K / 5000 kPa.
void BM_EngineTH(benchmark::State& state) {
    Case& c = TheCase();
    calvex::FlashSpec th;
    th.T = 250.0;
    if (!c.engine->ResultEnthalpy(c.engine->Flash(PT(th.T, 5000.0), c.z, c.settings), th.H)) {
        state.SkipWithError("no enthalpy at 250 K");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(th));
    Report(state);
}
void BM_EngineBubbleP(benchmark::State& state) {
    TheCase();
    calvex::FlashSpec s;
    s.T = 220.0;
    s.vapourFraction = 0.0;
    if (EngineFlash(s) != 2) {
        state.SkipWithError("no bubble point at 220 K");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(s));
    Report(state);
}
void BM_EngineDewT(benchmark::State& state) {
    TheCase();
    calvex::FlashSpec s;
    s.P = 4000.0;
    s.vapourFraction = 1.0;
    if (EngineFlash(s) != 2) {
        state.SkipWithError("no dew point at 4000 kPa");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(s));
    Report(state);
}
void BM_Engine40TwoPhase(benchmark::State& state) {
    TheCase();
    if (EngineFlash40(PT(250.0, 5000.0)) != 2) {
        state.SkipWithError("the 40-component gas is not two phases at 250 K");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash40(PT(250.0, 5000.0)));
    Report(state);
}
// The bubble point 0.1 K below the gas's critical temperature.
void BM_EngineBubbleNearCritical(benchmark::State& state) {
    Case& c = TheCase();
    double Tc = 0.0, Pc = 0.0;
    if (!c.engine->MixtureCritical(c.z, Tc, Pc)) {
        state.SkipWithError("no critical point");
        return;
    }
    calvex::FlashSpec s;
    s.T = Tc - 0.1;
    s.vapourFraction = 0.0;
    if (EngineFlash(s) != 2) {
        state.SkipWithError("no bubble point beside the critical point");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlash(s));
    Report(state);
}
// The methane/propane bubble temperature 10 kPa below the cricondenbar: the
// bubble curve's highest pressure by golden-section search over its bubble
// pressures between 290 and 318 K (to 1e-4 K).
void BM_EngineBubbleNearCricondenbar(benchmark::State& state) {
    Case& c = TheCase();
    auto bubbleP = [&](double T) {
        calvex::FlashSpec s;
        s.T = T;
        s.vapourFraction = 0.0;
        const calvex::FlashResult r = c.engineC1C3->Flash(s, c.zC1C3, c.settings);
        return SUCCEEDED(r.hr) ? r.P : 0.0;
    };
    const double cricondenbar = support::GoldenSectionMax(bubbleP, 290.0, 318.0, 1e-4);
    calvex::FlashSpec s;
    s.P = cricondenbar - 10.0;
    s.vapourFraction = 0.0;
    if (!(cricondenbar > 0.0) || EngineFlashC1C3(s) != 2) {
        state.SkipWithError("no bubble point below the cricondenbar");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(EngineFlashC1C3(s));
    state.counters["cricondenbar kPa"] = cricondenbar;
    Report(state);
}
void BM_EngineThreePhaseGrid(benchmark::State& state) {
    TheCase();
    std::vector<long> evaluations;
    GridFlashes(&evaluations);
    std::vector<long> sorted = evaluations;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0.0;
    for (long e : evaluations) mean += static_cast<double>(e);
    mean /= static_cast<double>(evaluations.size());
    if (std::getenv("PHASELIB_GRID_STATES")) {
        // Each state's cost, to find the states that cost most.
        std::fprintf(stderr, "%8s %8s %11s\n", "T K", "P kPa", "evaluations");
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                std::fprintf(stderr, "%8.2f %8.1f %11ld\n", 105.0 + 60.0 * i / 9.0, 500.0 + 4000.0 * j / 9.0,
                             evaluations[static_cast<size_t>(10 * i + j)]);
    }
    for (auto _ : state) benchmark::DoNotOptimize(GridFlashes(nullptr));
    state.counters["evaluations mean"] = mean;
    state.counters["evaluations median"] = 0.5 * static_cast<double>(sorted[49] + sorted[50]);
    state.counters["evaluations max"] = static_cast<double>(sorted.back());
    Report(state);
}
void BM_DriverTwoPhase(benchmark::State& state) {
    DriverFlash(250.0, 5000.0);  // the framework's objects are set up on the first flash
    for (auto _ : state) benchmark::DoNotOptimize(DriverFlash(250.0, 5000.0));
    Report(state);
}
void BM_DriverOnePhase(benchmark::State& state) {
    DriverFlash(320.0, 5000.0);
    for (auto _ : state) benchmark::DoNotOptimize(DriverFlash(320.0, 5000.0));
    Report(state);
}

}  // namespace

BENCHMARK(BM_EngineTwoPhase)->Apply(FixedIterations);
BENCHMARK(BM_EngineOnePhase)->Apply(FixedIterations);
BENCHMARK(BM_EnginePH)->Apply(FixedIterations);
BENCHMARK(BM_EngineTH)->Apply(FixedIterations);
BENCHMARK(BM_EngineBubbleP)->Apply(FixedIterations);
BENCHMARK(BM_EngineDewT)->Apply(FixedIterations);
BENCHMARK(BM_Engine40TwoPhase)->Apply(FixedIterations);
BENCHMARK(BM_EngineBubbleNearCritical)->Apply(FixedIterations);
BENCHMARK(BM_EngineBubbleNearCricondenbar)->Apply(FixedIterations);
BENCHMARK(BM_EngineThreePhaseGrid)->Apply(FixedIterations);
BENCHMARK(BM_DriverTwoPhase)->Apply(FixedIterations);
BENCHMARK(BM_DriverOnePhase)->Apply(FixedIterations);
