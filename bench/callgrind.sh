#!/usr/bin/env bash
# Instructions per call of each property benchmark, counted by valgrind's
# callgrind: the whole program runs twice with a fixed iteration count, and
# the difference of the two instruction totals divided by the difference of
# the counts is the cost of one call (set-up, start-up and teardown cancel).
#
# Usage: bench/callgrind.sh [BUILD_DIR] [FILTER] [PROGRAM]
#   BUILD_DIR  a Release build with the benchmarks (default build-release)
#   FILTER     a regular expression over the benchmark names (default all)
#   PROGRAM    bench_property_calls (default), bench_flash or bench_envelope
set -euo pipefail
build=${1:-build-release}
filter=${2:-.}
prog=$build/bench/${3:-bench_property_calls}
[ -x "$prog" ] || { echo "no $prog: build the target ${3:-bench_property_calls}" >&2; exit 1; }
low=${LOW:-200}
high=${HIGH:-1200}

total() {  # name iterations
    PHASELIB_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        "$prog" --benchmark_filter="^$1(/.*)?\$" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-28s %12s\n' benchmark instr/call
for name in $("$prog" --benchmark_list_tests | grep -E "$filter"); do
    a=$(total "$name" "$low")
    b=$(total "$name" "$high")
    printf '%-28s %12d\n' "$name" $(( (b - a) / (high - low) ))
done
