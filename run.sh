#!/usr/bin/env bash
# Sets up, builds an optimised Kartovia and starts it: ./run.sh [map file]
# KARTOVIA_JOBS=N ./run.sh builds with N jobs (all cores by default), as test.sh does.
# The program starts in the folder run.sh was started from, so a map named relative to
# that folder is the one opened.
set -euo pipefail
checkout="$(cd "$(dirname "$0")" && pwd)"
build="$checkout/build/release"
(
  cd "$checkout"
  scripts/setup
  # Cache hits across checkouts in different folders.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # Precompiled headers are cached too (the compiler's own time and macro checks cover them).
  export CCACHE_SLOPPINESS=pch_defines,time_macros
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARTOVIA_BUILD_TESTS=OFF -DKARTOVIA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "${KARTOVIA_JOBS:-$(nproc)}" --target Kartovia
)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kartovia needs a display. Without one, start it as:" >&2
  echo "  QT_QPA_PLATFORM=offscreen ./run.sh [map file]    (no window is shown)" >&2
  echo "  xvfb-run ./run.sh [map file]                      (a virtual display)" >&2
  exit 1
fi
exec "$build/bin/Kartovia" "$@"
