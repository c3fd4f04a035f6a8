#!/usr/bin/env bash
# Builds one benchmark program twice in one run, from this tree and from a commit (by
# default where this branch left main: the code before the change under way), the
# commit's tree taking this tree's benchmark sources, and runs this tree's program with
# the other as its peer (KARTOVIA_PEER_BENCH): the benchmarks that take a peer time both,
# one after the other.
#   bench/peer.sh [-c COMMIT] NAME [benchmark arguments]
# e.g. bench/peer.sh attribute_batch --benchmark_filter=AutoInsert
# The commit's tree lives in build/peer/<commit>, built there by its own bench/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git merge-base HEAD main)
if [ "${1:-}" = "-c" ]; then
  commit=$2
  shift 2
fi
name=${1:?"usage: bench/peer.sh [-c COMMIT] NAME [benchmark arguments]"}
shift
hash=$(git rev-parse --short "$commit^{commit}")
peer=build/peer/$hash
if [ ! -d "$peer/src" ]; then
  mkdir -p "$peer"
  git archive "$hash" | tar -x -C "$peer"
fi
# The same benchmark on both sides: only the code it measures differs.
cp bench/*.h "bench/$name.cpp" "$peer/bench/"
if [ -f "bench/$name.libs" ]; then cp "bench/$name.libs" "$peer/bench/"; fi
bench/build.sh "bench_$name"
"$peer/bench/build.sh" "bench_$name"
KARTOVIA_PEER_BENCH="$PWD/$peer/build/release/bench/bench_$name" "build/release/bench/bench_$name" "$@"
