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
# One target: its own corpus folder for new inputs (not the repository's),
# its log, and the statistics or the failure at its end.
fuzz_one() {
  local target=$1 work=build/fuzz/corpus-$1
  mkdir -p "$work"
  build/fuzz/fuzz/$target-fuzz -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="build/fuzz/artifacts/$target-" -print_final_stats=1 \
    "$work" "fuzz/corpus/$target" 2>"build/fuzz/$target.log"
}
# The targets run side by side, each its full time on a core of its own
# where there are two.
targets=(rcrdtable-count rcrdtable-record-table)
pids=()
for target in "${targets[@]}"; do
  echo "== $target: $seconds s"
  fuzz_one "$target" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    tail -n 60 "build/fuzz/$target.log"
    echo "fuzz target $target failed; its input is in build/fuzz/artifacts/" >&2
    status=1
  else
    echo "== $target:"
    grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$target.log" || true
  fi
done
exit $status
