#!/usr/bin/env bash
# Builds every benchmark program, optimised, into build/release/bench (./test.sh does not
# build them). Run one with its own filters, e.g.
#   bench/build.sh && build/release/bench/bench_edit_selection --benchmark_repetitions=5
# Pass target names to build only those: bench/build.sh bench_zrd_file
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
# Cache hits across checkouts in different folders (as run.sh and test.sh).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARTOVIA_BUILD_TESTS=OFF -DKARTOVIA_BUILD_BENCH=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "${KARTOVIA_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build "$build" -j "${KARTOVIA_JOBS:-$(nproc)}"
fi
