#!/usr/bin/env bash
# The plotting scripts on small real outputs: a PNG of the expected size
# appears; a missing or empty input gives a message and a failure.
# usage: plots-test.sh SOURCE_DIR SMALL_VPSCAN_TABLE RCRDTABLE WORK_DIR
set -euo pipefail
source_dir=$1 small_table=$2 rcrdtable=$3 work=$4
command -v gnuplot >/dev/null || { echo "gnuplot is not installed: skipped"; exit 77; }
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Width and height from the PNG header (big-endian, bytes 16 to 23).
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

expect_png() {  # script table png width height
  rm -f "$3"
  if ! "$source_dir/plots/$1" "$2" "$3"; then fail "$1 $2 failed"; return; fi
  [ -s "$3" ] || { fail "$1 made no PNG"; return; }
  local size
  size=$(png_size "$3")
  [ "$size" = "$4x$5" ] || fail "$1: PNG of $size, expected $4x$5"
}

expect_refusal() {  # script table message
  local err status=0
  err=$("$source_dir/plots/$1" "$2" "$work/refused.png" 2>&1 >/dev/null) || status=$?
  [ "$status" -ne 0 ] || fail "$1 accepted $2"
  [[ "$err" == *"$3"* ]] || fail "$1 $2: message \"$err\" lacks \"$3\""
  [ ! -e "$work/refused.png" ] || fail "$1 $2 left a PNG"
}

"$small_table" 12 > "$work/small.table"
expect_png vpscan-frontier "$work/small.table" "$work/frontier.png" 1000 900

{ echo "# t c_1_tilde_absq c_1_absq g_1"
  awk 'BEGIN { for (i = 0; i < 600; i++) printf "%g %g %g %g\n", i / 100, 0.5, 0.5 + 0.4 * sin(i / 7), 0 }'
} > "$work/records.rcrd"
"$rcrdtable" 3 4 50 < "$work/records.rcrd" > "$work/lines.table"
expect_png rcrdtable-lines "$work/lines.table" "$work/lines.png" 1000 600

for script in vpscan-frontier rcrdtable-lines; do
  expect_refusal "$script" "$work/no-such-file" "no such table"
  : > "$work/empty.table"
  expect_refusal "$script" "$work/empty.table" "holds no data"
done
echo "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1" > "$work/header-only.table"
expect_refusal vpscan-frontier "$work/header-only.table" "holds no data"

[ "$failures" -eq 0 ] && echo "plots: all checks passed"
exit "$failures"
