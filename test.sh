#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
# Cache hits across checkouts in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Precompiled headers are cached too (the compiler's own time and macro checks cover them).
export CCACHE_SLOPPINESS=pch_defines,time_macros
jobs=${KARTOVIA_JOBS:-$(nproc)}
build=build/test
# The benchmarks are not built here (no test runs them): bench/build.sh builds them.
# The layers and test programs are compiled in groups of files (KARTOVIA_UNITY=OFF ./test.sh
# compiles file by file) and linked statically into test programs at a fixed address: a cold
# build, and the two thousand program starts of a test run, cost far less.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARTOVIA_SANITIZE=ON -DKARTOVIA_SHARED_LIBS=OFF \
  -DKARTOVIA_UNITY="${KARTOVIA_UNITY:-ON}" -DKARTOVIA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# A fresh home and settings folders for this run: no test sees the user's own profile.
home="$PWD/$build/test-home"
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
