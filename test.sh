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
# How the heap takes and gives back memory is tried on the system's allocator, which the
# sanitizers replace: that test program alone is built without them, in a small tree of its
# own, and runs with the others ("heap:<suite>").
heap_build=build/test-heap
cmake -S . -B "$heap_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARTOVIA_SANITIZE=OFF -DKARTOVIA_PCH=OFF \
  -DKARTOVIA_LINKER=lld -DKARTOVIA_BUILD_BENCH=OFF -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$heap_build" -j "$jobs" --target kartovia_heap_tests
# The benchmarks are not built here (no test runs them): bench/build.sh builds them.
# Test programs link at a fixed address and the layers statically, so their many starts in a
# test run relocate little (KARTOVIA_SHARED_LIBS=ON ./test.sh: shared layers). Files are
# compiled in groups (a cheaper cold build; KARTOVIA_UNITY=OFF ./test.sh: file by file), the
# tests' own code unoptimised (the layers they test stay optimised), and linked with lld.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARTOVIA_SANITIZE=ON \
  -DKARTOVIA_SHARED_LIBS="${KARTOVIA_SHARED_LIBS:-OFF}" -DKARTOVIA_UNITY="${KARTOVIA_UNITY:-ON}" \
  -DKARTOVIA_TEST_O0=ON -DKARTOVIA_LINKER=lld -DKARTOVIA_TEST_PER_CASE="${KARTOVIA_TEST_PER_CASE:-OFF}" \
  -DKARTOVIA_BUILD_BENCH=OFF -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DKARTOVIA_SYSTEM_HEAP_TESTS="$PWD/$heap_build/tests/kartovia_heap_tests" >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# A fresh home and settings folders for this run: no test sees the user's own profile.
home="$PWD/$build/test-home"
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
# A test waits on files, sockets and the database server part of its time: two tests per core
# keep the cores busy.
# Each test is one suite of a test program, run in one process and named "<program>:<suite>"
# (program without kartovia_ and _tests: core, ui, platform, framework, coordal, ...), so
# arguments select suites: ./test.sh -R MXProfile runs every suite whose name holds MXProfile,
# ./test.sh -R '^ui:' the window tests. A failed test shows its suite's output, which names the
# failed cases ("[  FAILED  ] Suite.Case"). KARTOVIA_TEST_PER_CASE=ON ./test.sh registers every
# case on its own again ("Suite.Case", one process each: slower, for -R on a single case).
status=0
ctest --test-dir "$build" --output-on-failure -j "$((jobs * 2))" "$@" || status=$?
# ctest counts suites: name the cases that were skipped inside suites that passed.
skipped=$(grep -ah '^\[  SKIPPED \] [A-Za-z_]' "$build/Testing/Temporary/LastTest.log" 2>/dev/null |
  sed 's/ (.*//' | sort -u || true)
if [ -n "$skipped" ]; then
  echo "Skipped cases:"
  echo "$skipped"
fi
exit "$status"
