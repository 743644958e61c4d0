// A fixed iteration count from PHASELIB_BENCH_ITERATIONS, so that
// bench/callgrind.sh can count instructions per call as the difference of two
// runs with known counts.
#pragma once
#include <cstdlib>

#include <benchmark/benchmark.h>

inline void FixedIterations(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("PHASELIB_BENCH_ITERATIONS")) b->Iterations(std::atol(n));
}
