#!/usr/bin/env bash
# plots/rcrdtable-lines on a table of 1000 blocks of 1000 values a line,
# made by rcrdtable from a generated record stream (bench/make-rcrd.py): the
# wrapper reads the table once whatever the number of blocks, so this takes
# seconds. Needs gnuplot and a built rcrdtable (build/release or build/bench).
#
# usage: bench/plots-bench.sh [BLOCKS] [VALUES_A_LINE] (default 1000 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
blocks=${1:-1000} values=${2:-1000}
rcrdtable=""
for candidate in build/bench/rcrdtable/rcrdtable build/release/rcrdtable/rcrdtable; do
  [ -x "$candidate" ] && { rcrdtable=$candidate; break; }
done
[ -n "$rcrdtable" ] || { echo "plots-bench: build rcrdtable first (cmake --workflow --preset scan)" >&2; exit 1; }
work=build/plots-bench
mkdir -p "$work"
table=$work/lines-$blocks-$values.table
if [ ! -s "$table" ]; then
  python3 bench/make-rcrd.py $((blocks * values)) | "$rcrdtable" "$blocks" 1 "$values" > "$table"
fi
start=$(date +%s.%N)
plots/rcrdtable-lines "$table" "$work/lines.png" --dt 0.001
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v b="$blocks" -v v="$values" \
  'BEGIN { printf "rcrdtable-lines: %d blocks of %d values in %.2f s\n", b, v, e - s }'
