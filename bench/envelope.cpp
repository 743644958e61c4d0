// One P-T envelope trace of methane/n-butane (0.5/0.5) on the catalogue's
// Peng-Robinson package, per iteration: the dew line from 25 kPa through
// the critical point and down the bubble line, with a tabulated pressure.
// The host is started once; the trace's records are reused.
#include <benchmark/benchmark.h>

#include "FixedIterations.h"

#include <memory>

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

void PTEnvelopeMethaneButane(benchmark::State& state) {
    plat::TestHost host;
    if (!host.Start()) {
        state.SkipWithError("the host did not start");
        return;
    }
    {
        ComponentDBManager::SetHierarchy(Text());
        FluidPackageManager fpm(nullptr, QnFluidPackageManagerObject);
        ComponentManager cm(nullptr);
        // Databank ids 1 (methane) and 5 (n-butane), k_ij 0.
        if (!cm.AddComponent(1, 0) || !cm.AddComponent(5, 0)) {
            state.SkipWithError("components not found");
            return;
        }
        PropertyPackage* pp = cm.GetPP(Text("pr"));
        if (!pp) {
            state.SkipWithError("no Peng-Robinson package");
            return;
        }
        (void)cm.ModifyInteractionParameterMatrixElement(0, 1, 0, 0.0, Text("pr"));
        (void)cm.ModifyInteractionParameterMatrixElement(1, 0, 0, 0.0, Text("pr"));
        PropertyInfo info(cm.GetCompList());
        PhaseInfo feed(2, 0), p1(2, 0), p2(2, 0);
        feed.GetComposition()[0] = feed.GetComposition()[1] = 0.5;
        p1.SetState(PhaseInfo::kInactive);
        p2.SetState(PhaseInfo::kInactive);
        PhaseInfo* phases[] = {&feed, &p1, &p2};
        EnvelopeInfo env(&info, phases, 0, 2, 0);
        double tab[] = {2000.0};
        env.SetTabValues(1, tab);
        EnvelopeControl control(pp, 0, 0, -32767.0, 0.25, 4, 1e-16, 1e-18, 400, 0.05);
        TPEnvelope tracer;
        int rows = 0;
        for (auto _ : state) {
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
BENCHMARK(PTEnvelopeMethaneButane)->Unit(benchmark::kMillisecond)->Apply(FixedIterations);

}  // namespace
