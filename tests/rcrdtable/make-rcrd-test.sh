#!/usr/bin/env bash
# The benchmark's stream generator: its usage and errors, the shapes of the
# two streams, and that rcrdtable reads the simulator-like one as the plain
# stream version does.
# usage: make-rcrd-test.sh SOURCE_DIR RCRDTABLE RCRDTABLE_LITERAL WORK_DIR
set -euo pipefail
source_dir=$1 rcrdtable=$2 literal=$3 work=$4
mkdir -p "$work"
make=("python3" "$source_dir/bench/make-rcrd.py")
fail() { echo "make-rcrd-test: $*" >&2; exit 1; }

"${make[@]}" --help > "$work/help" || fail "--help failed"
grep -q -- "--plain" "$work/help" || fail "--help does not name --plain"
for bad in "" "x" "-5" "10 --negative-share 2" "10 --dt 0"; do
  # shellcheck disable=SC2086  # the cases are word lists
  if "${make[@]}" $bad > "$work/out" 2> "$work/err"; then fail "'$bad' accepted"; fi
  grep -q "usage:" "$work/err" || fail "'$bad': no usage on standard error"
  if grep -q Traceback "$work/err"; then fail "'$bad': a traceback"; fi
  [ ! -s "$work/out" ] || fail "'$bad': output written"
done

# t passes 10^6 after 10 000 records.
"${make[@]}" 20000 --t0-steps 999990000 > "$work/sim.rcrd"
"${make[@]}" 20000 --plain > "$work/plain.rcrd"
# A header and the records, four numbers each.
awk 'NR > 1 && NF != 4 { exit 1 } END { if (NR != 20001) exit 1 }' "$work/sim.rcrd" \
  || fail "the simulator-like stream is not a header and 20000 records of four"
# g_1 negative in about half the records, t past 10^6 in exponent form,
# small amplitudes in exponent form.
awk 'NR > 1 { negative += $4 < 0; t_exponent += $1 ~ /e\+06$/; small += $3 ~ /e-/ }
     END { if (negative < 9000 || negative > 11000 || t_exponent < 9000 || t_exponent == 0 || small < 500) exit 1 }' \
  "$work/sim.rcrd" || fail "the simulator-like stream lacks signs or exponents"
if tail -n +2 "$work/plain.rcrd" | grep -q '[-+eE]'; then fail "the plain stream holds a sign or an exponent"; fi

"$rcrdtable" 10 40 50 < "$work/sim.rcrd" > "$work/table"
"$literal" 10 40 50 < "$work/sim.rcrd" > "$work/literal-table"
cmp -s "$work/table" "$work/literal-table" || fail "rcrdtable and the plain stream version differ"
echo "make-rcrd-test: passed"
