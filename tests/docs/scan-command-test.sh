#!/usr/bin/env bash
# What the README's first command runs after its build (cmake/run-vpscan.cmake):
# the fixed table as vpscan writes it, the refined frontier of the same grid
# beside it, and last lines that name both files and the fixed table's wrong
# bin with the refined s there.
set -euo pipefail
source_dir="$1" vpscan="$2" work="$3"
status=0
fail() { echo "$*"; status=1; }
rm -rf "$work" && mkdir -p "$work"
table="$work/vpscan-table.txt" refined="$work/vpscan-refined.txt"
said=$(cmake -DVPSCAN="$vpscan" -DTABLE="$table" -DREFINED="$refined" -P "$source_dir/cmake/run-vpscan.cmake" 2>&1) ||
  { echo "run-vpscan.cmake failed: $said"; exit 1; }
"$vpscan" > "$work/fixed.txt" 2>/dev/null
cmp -s "$table" "$work/fixed.txt" || fail "the fixed table is not vpscan's own"
"$vpscan" --refine --digits 17 > "$work/refined.txt" 2>/dev/null
cmp -s "$refined" "$work/refined.txt" || fail "the refined table is not vpscan --refine --digits 17's"
[ ! -e "$table.partial" ] || fail "a partial table was left behind"
# The last lines: where both tables are, then bin 83 with the refined s.
refined_s=$(awk -F'\t' '$1 == 83 { print $3 }' "$refined")
tail=$(tail -n 7 <<<"$said")
expected="The fixed table (100 steps, 1000 bins, compatible arithmetic; pinned bit for bit):
  $table
The refined frontier of the same grid (each bin's least s over the continuous families):
  $refined
The fixed table is wrong in bin 83: it holds s = -5.59022e-05, the compatible arithmetic's
  rounding (that configuration's exact s is 4.25174e-06); the refined least s there is
  $refined_s. In every bin the refined s is at most the grid's."
[ "$tail" = "$expected" ] || fail "the last lines are:
$tail
not:
$expected"
# A failing vpscan leaves no table.
rm -f "$table"
if cmake -DVPSCAN=false -DTABLE="$table" -DREFINED="$refined" -P "$source_dir/cmake/run-vpscan.cmake" >/dev/null 2>&1; then
  fail "run-vpscan.cmake succeeded with a failing vpscan"
fi
[ ! -e "$table" ] && [ ! -e "$table.partial" ] || fail "a failed run left a table"
exit $status
