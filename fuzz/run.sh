#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a while under its sanitizers.
#   fuzz/run.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]
# Each harness starts from its seed corpus (BUILD_DIR/fuzz/seeds/<harness>)
# and a fresh working corpus; a crash, sanitizer report, leak, timeout or
# out-of-memory stops that harness, its input is kept under
# BUILD_DIR/fuzz/findings/<harness>/ and the script exits non-zero.
set -uo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]}
seconds=${2:-20}
parallel=${3:-2}
dir=$(cd "$build/fuzz" && pwd)
findings=$dir/findings
rm -rf "$findings" "$dir/corpus"
mkdir -p "$findings" "$dir/corpus"

# One input may take up to a minute: a host-command input that flashes
# streams and runs a fit takes about 12 s in this instrumented build.
# A harness whose seeds are whole host scripts (flashes, fits, tables and
# diagrams on each) says in its source "fuzz-time-factor: N": it runs N times
# as long, so that it gets past its seeds to inputs of its own.
run_one() {
    local exe=$1 seconds=$2 dir=$3 src=$4
    local name factor
    name=$(basename "$exe")
    factor=$(grep -o -m1 'fuzz-time-factor: [0-9]*' "$src/$name.cpp" 2>/dev/null | grep -o '[0-9]*$')
    seconds=$((seconds * ${factor:-1}))
    mkdir -p "$dir/corpus/$name" "$dir/findings/$name" "$dir/seeds/$name"
    if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$exe" "$dir/corpus/$name" "$dir/seeds/$name" -max_total_time="$seconds" -timeout=60 \
        -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$name/" >"$dir/findings/$name.log" 2>&1; then
        echo "ok      $name ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/findings/$name.log" | grep -o '[0-9]*$') inputs)"
        rm -f "$dir/findings/$name.log"
        rmdir "$dir/findings/$name" 2>/dev/null
        return 0
    fi
    echo "FINDING $name: see $dir/findings/$name.log and $dir/findings/$name/"
    grep -m3 -E 'ERROR: |runtime error|SUMMARY' "$dir/findings/$name.log" | sed 's/^/        /'
    return 1
}
export -f run_one

harnesses=$(find "$dir" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x ! -name fuzz_make_seeds | sort)
[ -n "$harnesses" ] || { echo "no fuzz harnesses in $dir"; exit 1; }
src=$(cd "$(dirname "$0")" && pwd)
if printf '%s\n' $harnesses | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$dir" "$src"; then
    echo "fuzzing: no findings"
    exit 0
fi
echo "fuzzing: findings (inputs kept in $findings)"
exit 1
