#!/usr/bin/env bash
# rcrdtable against the plain stream version (std::cin >> value) and mawk,
# side by side on one generated record file, and each path of its byte index
# (rcrdtable itself takes the best the processor has); prints the ratios of
# their processor times (the least of interleaved rounds: steadier than wall
# time on a shared machine) and rcrdtable's peak memory.
# Run after: cmake --preset bench && cmake --build --preset bench
#
# usage: bench/rcrdtable-bench.sh [RECORDS] (default 5600000, about 200 MB)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-5600000}
bin=build/bench
data=build/bench/records-$records.rcrd
[ -f "$data" ] || python3 bench/make-rcrd.py "$records" > "$data"
counts=(100 $((records / 100 / 56)) 56)   # 100 blocks of lines of 56 values

awk_program='NR > 1 { for (i = 1; i <= NF; i++) if (++k % 4 == 3) {
  s[r % nc] += $i; if (++r % (nl * nc) == 0) {
    for (j = 0; j < nc; j++) { printf "%g ", s[j] / nl; s[j] = 0 } printf "\n" } } }'

# The plain version is defined by the tests when they are built, else by bench/.
literal="$bin/bench/rcrdtable-literal"
[ -x "$literal" ] || literal="$bin/tests/rcrdtable-literal"
[ -x "$literal" ] || { echo "rcrdtable-bench: build the bench preset first" >&2; exit 1; }
commands=(-- "$bin/rcrdtable/rcrdtable" "${counts[@]}" -- "$literal" "${counts[@]}"
          -- mawk -v nl="${counts[1]}" -v nc="${counts[2]}" "$awk_program")
names=(rcrdtable plain mawk)
for path in plain avx2 avx512; do  # the paths this processor has
  if "$bin/bench/rcrdtable-paths" "$path" 1 1 1 < /dev/null 2>/dev/null || [ $? -eq 1 ]; then
    commands+=(-- "$bin/bench/rcrdtable-paths" "$path" "${counts[@]}")
    names+=("index path $path")
  fi
done
# Interleaved rounds, the least processor time of each (RCRDTABLE_BENCH_ROUNDS, default 3).
mapfile -t times < <(python3 bench/cpu-seconds.py "${RCRDTABLE_BENCH_ROUNDS:-3}" "$data" \
                       "$bin/bench-out" "${commands[@]}")
for k in "${!names[@]}"; do
  [ "${names[$k]}" = mawk ] && continue  # mawk's %g of a sum may differ in the last digit
  cmp -s "$bin/bench-out-$k" "$bin/bench-out-1" || { echo "outputs differ: ${names[$k]}" >&2; exit 1; }
done

echo "file: $data ($(du -m "$data" | cut -f1) MB, $records records), counts ${counts[*]}"
echo "least processor time of ${RCRDTABLE_BENCH_ROUNDS:-3} rounds: rcrdtable ${times[0]} s, plain streams ${times[1]} s, mawk ${times[2]} s"
for k in "${!names[@]}"; do
  [ "$k" -eq 1 ] || [ "$k" -eq 2 ] && continue
  echo "${times[1]} ${times[$k]} ${times[2]}" | awk -v n="${names[$k]}" \
    '{ printf "%s: %.3f s, %.1f times the plain version, %.1f times mawk\n", n, $2, $1 / $2, $3 / $2 }'
done
if [ -x /usr/bin/time ]; then
  for n in 56 100000; do
    kb=$(/usr/bin/time -f %M "$bin/rcrdtable/rcrdtable" 1 1 "$n" < "$data" 2>&1 >/dev/null | tail -1)
    echo "peak memory with n_c12s_per_line = $n: $((kb / 1024)) MB"
  done
fi
