#!/usr/bin/env bash
# rcrdtable against the plain stream version (std::cin >> value) and mawk,
# side by side on one generated record file, and each path of its byte index
# (rcrdtable itself takes the best the processor has); prints the throughput
# ratios and rcrdtable's peak memory.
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

seconds() {  # best of three wall-clock times of "$@" < data > file
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" < "$data" > "$bin/bench-out-$(basename "$1")"
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
  done
  echo "$best"
}

fast=$(seconds "$bin/rcrdtable/rcrdtable" "${counts[@]}")
# The plain version is defined by the tests when they are built, else by bench/.
literal="$bin/bench/rcrdtable-literal"
[ -x "$literal" ] || literal="$bin/tests/rcrdtable-literal"
[ -x "$literal" ] || { echo "rcrdtable-bench: build the bench preset first" >&2; exit 1; }
plain=$(seconds "$literal" "${counts[@]}")
awk_time=$(seconds mawk -v nl="${counts[1]}" -v nc="${counts[2]}" "$awk_program")
cmp -s "$bin/bench-out-rcrdtable" "$bin/bench-out-rcrdtable-literal" || { echo "outputs differ" >&2; exit 1; }

echo "file: $data ($(du -m "$data" | cut -f1) MB, $records records), counts ${counts[*]}"
echo "rcrdtable $fast s, plain streams $plain s, mawk $awk_time s"
echo "$plain $fast $awk_time" | awk '{ printf "rcrdtable: %.1f times the plain version, %.1f times mawk\n", $1 / $2, $3 / $2 }'
for path in plain avx2 avx512; do
  if "$bin/bench/rcrdtable-paths" "$path" 1 1 1 < /dev/null 2>/dev/null || [ $? -eq 1 ]; then
    t=$(seconds "$bin/bench/rcrdtable-paths" "$path" "${counts[@]}")
    cmp -s "$bin/bench-out-rcrdtable-paths" "$bin/bench-out-rcrdtable-literal" || { echo "outputs differ ($path)" >&2; exit 1; }
    echo "$plain $t $awk_time" | awk -v p="$path" '{ printf "index path %s: %.3f s, %.1f times the plain version, %.1f times mawk\n", p, $2, $1 / $2, $3 / $2 }'
  fi
done
if [ -x /usr/bin/time ]; then
  for n in 56 100000; do
    kb=$(/usr/bin/time -f %M "$bin/rcrdtable/rcrdtable" 1 1 "$n" < "$data" 2>&1 >/dev/null | tail -1)
    echo "peak memory with n_c12s_per_line = $n: $((kb / 1024)) MB"
  done
fi
