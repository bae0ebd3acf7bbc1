#!/usr/bin/env bash
# The accurate and refined tables do not depend on the C library's
# logarithms: with them returning their neighbouring value (a preloaded
# library, either direction) every table is the same, byte for byte. The
# compatible arithmetic's do depend on them (its logl), which shows that the
# preloaded functions are the ones called.
# usage: neighbour-logarithms-test.sh VPSCAN NEIGHBOUR_LIBRARY WORK_DIR
set -euo pipefail
vpscan=$1 library=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
neighbour() {  # DIRECTION ARGUMENT...
  local direction=$1
  shift
  NEIGHBOUR_DIRECTION=$direction LD_PRELOAD=$library "$vpscan" "$@"
}

for grid in "--steps 100 --bins 12000 --arithmetic accurate" "--steps 150 --bins 12000 --arithmetic accurate" \
            "--steps 64 --bins 100000 --arithmetic accurate" "--steps 100 --refine" \
            "--steps 150 --bins 12000 --refine"; do
  # shellcheck disable=SC2086  # the grid's words
  "$vpscan" $grid --digits 17 --threads 2 > "$work/here.txt" 2>/dev/null
  for direction in up down; do
    # shellcheck disable=SC2086
    neighbour "$direction" $grid --digits 17 --threads 2 > "$work/neighbour.txt" 2>/dev/null
    cmp -s "$work/here.txt" "$work/neighbour.txt" \
      || fail "$grid changes with the logarithms rounded $direction:
$(diff "$work/here.txt" "$work/neighbour.txt" | head -6)"
  done
done
# The figures of any configuration: those of the last refined table.
"$vpscan" --evaluate < "$work/here.txt" > "$work/figures.txt"
for direction in up down; do
  neighbour "$direction" --evaluate < "$work/here.txt" | cmp -s - "$work/figures.txt" \
    || fail "--evaluate changes with the logarithms rounded $direction"
done

# The compatible arithmetic off the fixed grid: some table changes.
compatible="--steps 100 --bins 12000 --arithmetic compatible --digits 17"
# shellcheck disable=SC2086
"$vpscan" $compatible > "$work/compatible.txt" 2>/dev/null
changed=0
for direction in up down; do
  # shellcheck disable=SC2086
  neighbour "$direction" $compatible 2>/dev/null | cmp -s - "$work/compatible.txt" || changed=$((changed + 1))
done
[ "$changed" -eq 2 ] || fail "the compatible table ($compatible) did not change in both directions: the preloaded logarithms were not called"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the accurate and refined tables do not depend on the library's logarithms"
