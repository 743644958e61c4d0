// P-T envelope traces on the catalogue's Peng-Robinson package, per
// iteration, each by a new tracer (a tracer's state left from one trace
// must not make the next one cheaper or different):
//  - methane/n-butane (0.5/0.5): the dew line from 25 kPa through the
//    critical point and down the bubble line, with a tabulated pressure;
//  - the 10-component natural gas of bench/flash.cpp (N2, CO2, C1 to nC6)
//    with the same settings, and with those a stream traces its envelope
//    with.
// The host is started once; the trace's records are reused.
//
// Instructions per trace: bench/callgrind.sh build-release . bench_envelope
#include <benchmark/benchmark.h>

#include "FixedIterations.h"

#include <iterator>
#include <memory>
#include <vector>

#include "EnvelopeFeed.h"
#include "TestHost.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/PhaseInfo.h"
#include "flash/TPEnvelope.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

namespace {

struct Mixture {
    std::vector<int> ids;  // databank ids (component_ids.csv)
    std::vector<double> z;
    bool zeroKij;  // k_ij set to 0 rather than the catalogue's
};

// Traces the envelope of the mixture with a new tracer per iteration.
void Trace(benchmark::State& state, const Mixture& mix, EnvelopeControl control, bool tabulated) {
    plat::TestHost host;
    if (!host.Start()) {
        state.SkipWithError("the host did not start");
        return;
    }
    {
        EnvelopeFeed feed(mix.ids, mix.z, mix.zeroKij, tabulated);
        if (!feed.Ok()) {
            state.SkipWithError("components or the Peng-Robinson package not found");
            return;
        }
        EnvelopeInfo& env = feed.Env();
        control.m_package = feed.Package();
        int rows = 0;
        for (auto _ : state) {
            TPEnvelope tracer;
            if (!tracer.Execute(&env, &control)) {
                state.SkipWithError("the trace failed");
                break;
            }
            rows = env.NumbPoint();
            benchmark::DoNotOptimize(rows);
        }
        state.counters["rows"] = rows;
    }
    ComponentDBManager::SetHierarchy(Text());
    host.Stop();
}

void PTEnvelopeMethaneButane(benchmark::State& state) {
    // Databank ids 1 (methane) and 5 (n-butane), k_ij 0.
    Trace(state, Mixture{{1, 5}, {0.5, 0.5}, true},
          EnvelopeControl(nullptr, 0, 0, -32767.0, 0.25, 4, 1e-16, 1e-18, 400, 0.05), true);
}
BENCHMARK(PTEnvelopeMethaneButane)->Unit(benchmark::kMillisecond)->Apply(FixedIterations);

const Mixture& NaturalGas() {
    // N2, CO2, C1, C2, C3, iC4, nC4, iC5, nC5, nC6 with the catalogue's k_ij.
    static const Mixture gas{{13, 14, 1, 2, 3, 4, 5, 6, 7, 8},
                             {0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012},
                             false};
    return gas;
}

void PTEnvelopeNaturalGas(benchmark::State& state) {
    // The settings of the methane/n-butane trace (largest step 0.25, 400
    // points a branch).
    Trace(state, NaturalGas(), EnvelopeControl(nullptr, 0, 0, -32767.0, 0.25, 4, 1e-16, 1e-18, 400, 0.05), false);
}
BENCHMARK(PTEnvelopeNaturalGas)->Unit(benchmark::kMillisecond)->Apply(FixedIterations);

void PTEnvelopeNaturalGasStream(benchmark::State& state) {
    // A stream's settings: first step 250 kPa, largest step 0.5, 3 target
    // iterations, tolerances 1e-14, 60 points a branch.
    EnvelopeControl control(nullptr, 0, 0, 250.0, 0.5, 3, 1e-14, 1e-14, 60, 0.1);
    control.m_startFromPhases = 0;
    Trace(state, NaturalGas(), control, false);
}
BENCHMARK(PTEnvelopeNaturalGasStream)->Unit(benchmark::kMillisecond)->Apply(FixedIterations);

}  // namespace
