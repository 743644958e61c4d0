#!/bin/sh
# Rebuilds the library's own component databank from the public tables:
#   tools/compdb/build.sh LIBRARY_BUILD_DIR [DATA_DIR]
# 1. make_compdb.py writes tools/compdb/comp.txt, henry.txt and vapour_pressure_sources.tsv
#    (copied to tests/catalog/data, where the databank tests read it);
# 2. mkcompdb (built against the library) writes data/exe/comp.dat and comp.idx.
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:?usage: build.sh LIBRARY_BUILD_DIR [DATA_DIR]}
build=$(cd "$build" && pwd)
sanitize=$(grep -q '^PHASELIB_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && echo ON || echo OFF)
python3 "$here/make_compdb.py" "${2:-$repo/../shared/data}" "$here"
cp "$here/vapour_pressure_sources.tsv" "$repo/tests/catalog/data/"
cmake -S "$here" -B "$build/compdb" -G Ninja -DPHASELIB_BUILD_DIR="$build" -DPHASELIB_SANITIZE=$sanitize >/dev/null
cmake --build "$build/compdb"
ASAN_OPTIONS=detect_leaks=0 "$build/compdb/mkcompdb" "$here/comp.txt" "$here/henry.txt" "$repo/data/exe"
