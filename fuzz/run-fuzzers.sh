#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a
# bounded time. A crash, a sanitizer report, an invariant failure or a hang
# fails the run; libFuzzer leaves the input in build/fuzz/artifacts/: keep it
# in fuzz/regressions/<target>/ so that every test build replays it.
#
# usage: fuzz/run-fuzzers.sh [SECONDS_PER_TARGET] (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/artifacts
status=0
for target in rcrdtable-count rcrdtable-record-table; do
  work=build/fuzz/corpus-$target   # new inputs go here, not into the repository
  mkdir -p "$work"
  echo "== $target: $seconds s"
  if ! build/fuzz/fuzz/$target-fuzz -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="build/fuzz/artifacts/$target-" -print_final_stats=1 \
      "$work" "fuzz/corpus/$target" 2>"build/fuzz/$target.log"; then
    tail -n 60 "build/fuzz/$target.log"
    echo "fuzz target $target failed; its input is in build/fuzz/artifacts/" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$target.log" || true
  fi
done
exit $status
