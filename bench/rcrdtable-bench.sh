#!/usr/bin/env bash
# rcrdtable against the plain stream version (std::cin >> value) and mawk,
# side by side, and each path of its byte index (rcrdtable itself takes the
# best the processor has), on two generated record files: one written as a
# simulator writes its stream (signed g_1, t past 10^6 and small amplitudes
# in exponent form) and one of plain decimals only. Prints the ratios of
# their processor times (the least of interleaved rounds: steadier than wall
# time on a shared machine) and rcrdtable's peak memory.
# Run after: cmake --preset bench && cmake --build --preset bench
#
# usage: bench/rcrdtable-bench.sh [RECORDS] (default 5600000, about 200 MB a file)
#        RCRDTABLE_BENCH_ROUNDS (default 3) sets the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
records=${1:-5600000}
[[ $records =~ ^[1-9][0-9]*$ ]] || { echo "rcrdtable-bench: RECORDS must be a positive whole number, not '$records'" >&2; exit 2; }
rounds=${RCRDTABLE_BENCH_ROUNDS:-3}
bin=build/bench
literal="$bin/rcrdtable/rcrdtable-literal"
[ -x "$literal" ] || { echo "rcrdtable-bench: build the bench preset first" >&2; exit 1; }
counts=(100 $((records / 100 / 56)) 56)   # 100 blocks of lines of 56 values
((counts[1] > 0)) || { echo "rcrdtable-bench: at least 5600 records" >&2; exit 2; }

awk_program='NR > 1 { for (i = 1; i <= NF; i++) if (++k % 4 == 3) {
  s[r % nc] += $i; if (++r % (nl * nc) == 0) {
    for (j = 0; j < nc; j++) { printf "%g ", s[j] / nl; s[j] = 0 } printf "\n" } } }'

commands=(-- "$bin/rcrdtable/rcrdtable" "${counts[@]}" -- "$literal" "${counts[@]}"
          -- mawk -v nl="${counts[1]}" -v nc="${counts[2]}" "$awk_program")
names=(rcrdtable plain mawk)
for path in plain avx2 avx512; do  # the paths this processor has
  if "$bin/bench/rcrdtable-paths" "$path" 1 1 1 < /dev/null 2>/dev/null || [ $? -eq 1 ]; then
    commands+=(-- "$bin/bench/rcrdtable-paths" "$path" "${counts[@]}")
    names+=("index path $path")
  fi
done

# One stream: made once and kept in the build folder, timed, outputs compared.
bench_stream() {
  local kind=$1 data=$bin/records-$1-$records.rcrd
  if [ ! -f "$data" ]; then
    local flags=()
    [ "$kind" = plain ] && flags=(--plain)
    python3 bench/make-rcrd.py "$records" "${flags[@]}" > "$data.tmp" && mv "$data.tmp" "$data"
  fi
  local times
  mapfile -t times < <(python3 bench/cpu-seconds.py "$rounds" "$data" "$bin/bench-out-$kind" \
                         "${commands[@]}")
  ((${#times[@]} == ${#names[@]})) || { echo "rcrdtable-bench: a timed run failed" >&2; exit 1; }
  for k in "${!names[@]}"; do
    [ "${names[$k]}" = mawk ] && continue  # mawk's %g of a sum may differ in the last digit
    cmp -s "$bin/bench-out-$kind-$k" "$bin/bench-out-$kind-1" \
      || { echo "rcrdtable-bench: outputs differ: ${names[$k]} on the $kind stream" >&2; exit 1; }
  done
  echo "$kind stream: $data ($(du -m "$data" | cut -f1) MB, $records records), counts ${counts[*]}"
  echo "  least processor time of $rounds rounds: rcrdtable ${times[0]} s, plain streams ${times[1]} s, mawk ${times[2]} s"
  for k in "${!names[@]}"; do
    [ "$k" -eq 1 ] || [ "$k" -eq 2 ] && continue
    echo "${times[1]} ${times[$k]} ${times[2]}" | awk -v n="${names[$k]}" \
      '{ printf "  %s: %.3f s, %.1f times the plain version, %.1f times mawk\n", n, $2, $1 / $2, $3 / $2 }'
  done
  if [ -x /usr/bin/time ]; then
    for n in 56 100000; do
      local kb
      kb=$(/usr/bin/time -f %M "$bin/rcrdtable/rcrdtable" 1 1 "$n" < "$data" 2>&1 >/dev/null | tail -1)
      echo "  peak memory with n_c12s_per_line = $n: $((kb / 1024)) MB"
    done
  fi
}

bench_stream simulator
bench_stream plain
