#!/usr/bin/env bash
# The plotting wrappers on small real outputs: PNGs of the expected size for
# every option; every refusal with its status, a message under the
# wrapper's own name, and nothing left behind.
# usage: plots-test.sh SOURCE_DIR SMALL_VPSCAN_TABLE RCRDTABLE WORK_DIR VPSCAN
set -euo pipefail
source_dir=$1 small_table=$2 rcrdtable=$3 work=$4 vpscan=$5
command -v gnuplot >/dev/null || { echo "gnuplot is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/out"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Width and height from the PNG header (big-endian, bytes 16 to 23).
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

# script size table [options]: a PNG of that size, and nothing else in out/.
expect_png() {
  local script=$1 size=$2 table=$3
  shift 3
  rm -rf "$work/out" && mkdir "$work/out"
  if ! "$source_dir/plots/$script" "$table" "$work/out/picture.png" "$@"; then
    fail "$script $table $* failed"; return
  fi
  local got
  got=$(png_size "$work/out/picture.png")
  [ "$got" = "$size" ] || fail "$script $*: PNG of $got, expected $size"
  [ "$(ls -A "$work/out")" = picture.png ] || fail "$script $*: left behind: $(ls -A "$work/out")"
}

# script status message table png [options]: refused so, nothing written.
expect_refusal() {
  local script=$1 status=$2 message=$3 table=$4 png=$5
  shift 5
  local before err got=0
  before=$(ls -A "$work/out")
  err=$("$source_dir/plots/$script" "$table" "$png" "$@" 2>&1 >/dev/null) || got=$?
  [ "$got" -eq "$status" ] || fail "$script $table $png $*: status $got, expected $status"
  [[ "$err" == "$script: "*"$message"* ]] || fail "$script $*: message \"$err\" lacks \"$script: ...$message\""
  if [ "$status" -eq 2 ]; then
    [[ "$err" == *"usage: $script TABLE"* ]] || fail "$script $*: no usage after an option error"
  fi
  [ "$(ls -A "$work/out")" = "$before" ] || fail "$script $*: left behind: $(ls -A "$work/out")"
}

# Real tables: a small grid search; rcrdtable runs of many blocks, of one
# block, of a single value a line.
"$small_table" 12 > "$work/small.table"
{ echo "# t c_1_tilde_absq c_1_absq g_1"
  awk 'BEGIN { for (i = 0; i < 6000; i++) printf "%g %g %g %g\n", i / 100, 0.5, 0.5 + 0.4 * sin(i / 7) * ((i * 7919) % 13) / 13, 0 }'
} > "$work/records.rcrd"
"$rcrdtable" 30 4 50 < "$work/records.rcrd" > "$work/many.table"
"$rcrdtable" 1 4 50 < "$work/records.rcrd" > "$work/one.table"
"$rcrdtable" 20 3 1 < "$work/records.rcrd" > "$work/single-value.table"
# Tables of other grids, with their comment lines.
"$vpscan" --steps 10 --bins 300 > "$work/grid-10.table" 2>/dev/null
"$vpscan" --steps 14 --bins 300 --digits 17 > "$work/grid-14.table" 2>/dev/null

expect_png vpscan-frontier 1000x1100 "$work/small.table"
expect_png vpscan-frontier 800x900 "$work/small.table" --size 800x900 --steps 12 --bins 1000 --title "a small grid"
expect_png rcrdtable-lines 1000x600 "$work/many.table"
expect_png rcrdtable-lines 640x480 "$work/many.table" --dt 0.01 --title "thirty blocks" --size 640x480 --lines 2
expect_png rcrdtable-lines 1000x600 "$work/many.table" --lines 0
expect_png rcrdtable-lines 1000x600 "$work/many.table" --lines 100
expect_png rcrdtable-lines 1000x600 "$work/one.table" --dt 2.5e-3
expect_png rcrdtable-lines 1000x600 "$work/single-value.table"
expect_png rcrdtable-lines 1000x600 "$work/many.table" --dt 0.5 --xlabel "t (µs)" --block-lines 4 --lines 12
expect_png vpscan-convergence 1000x700 "$work/grid-10.table"
expect_png vpscan-convergence 1000x700 "$work/small.table"
rm -rf "$work/out" && mkdir "$work/out"
"$source_dir/plots/vpscan-convergence" "$work/grid-10.table" "$work/grid-14.table" "$work/small.table" \
  "$work/out/three.png" --size 700x500 --title "three grids" || fail "vpscan-convergence of three tables"
[ "$(png_size "$work/out/three.png")" = 700x500 ] || fail "vpscan-convergence of three tables: $(png_size "$work/out/three.png")"
[ "$(ls -A "$work/out")" = three.png ] || fail "vpscan-convergence: left behind: $(ls -A "$work/out")"

# The refined frontier beside its grids: a picture of the size asked for,
# and every refusal.
"$vpscan" --steps 10 --bins 300 --refine > "$work/refined-10.table" 2>/dev/null
"$vpscan" --steps 10 --bins 3000 > "$work/grid-10-3000.table" 2>/dev/null
rm -rf "$work/out" && mkdir "$work/out"
"$source_dir/plots/vpscan-refined" "$work/refined-10.table" "$work/grid-10.table" "$work/grid-14.table" \
  "$work/out/refined.png" --size 640x800 || fail "vpscan-refined of two grids"
[ "$(png_size "$work/out/refined.png")" = 640x800 ] || fail "vpscan-refined: $(png_size "$work/out/refined.png")"
[ "$(ls -A "$work/out")" = refined.png ] || fail "vpscan-refined: left behind: $(ls -A "$work/out")"
# A table of many bins (markers thinned) and a refined one, each drawn.
expect_png vpscan-frontier 1000x1100 "$work/grid-10-3000.table"
expect_png vpscan-frontier 1000x1100 "$work/refined-10.table"
rm -rf "$work/out" && mkdir "$work/out"
"$source_dir/plots/vpscan-refined" "$work/refined-10.table" "$work/grid-10.table" "$work/out/refined.png" \
  || fail "vpscan-refined again"
# A refined table whose comment line goes on after ", refined" (the bins
# the refinement added to a coarse grid's) is one too.
"$vpscan" --steps 3 --bins 300 --refine > "$work/refined-3.table" 2>/dev/null
grep -q '^# vpscan .*, refined, [0-9]* bins added by the refinement$' "$work/refined-3.table" \
  || fail "the 3-step refined table's comment line: $(head -1 "$work/refined-3.table")"
"$source_dir/plots/vpscan-refined" "$work/refined-3.table" "$work/grid-10.table" "$work/out/refined.png" \
  || fail "vpscan-refined of a table with bins added"
refined_refusal() {  # status message arguments...
  local status=$1 message=$2 got=0 err
  shift 2
  err=$("$source_dir/plots/vpscan-refined" "$@" 2>&1 >/dev/null) || got=$?
  [ "$got" -eq "$status" ] || fail "vpscan-refined $*: status $got, expected $status"
  [[ "$err" == "vpscan-refined: "*"$message"* ]] || fail "vpscan-refined $*: message \"$err\" lacks \"$message\""
  [ "$(ls -A "$work/out")" = refined.png ] || fail "vpscan-refined $*: left behind: $(ls -A "$work/out")"
}
refined_refusal 1 "not a table of vpscan --refine" "$work/grid-10.table" "$work/grid-14.table" "$work/out/p.png"
refined_refusal 1 "is not in the refined table: $work/grid-10-3000.table" "$work/refined-10.table" "$work/grid-10-3000.table" "$work/out/p.png"
echo "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1" > "$work/header-only.table"
refined_refusal 1 "holds no data: $work/header-only.table" "$work/refined-10.table" "$work/header-only.table" "$work/out/p.png"
refined_refusal 1 "no such table: $work/no-such-file" "$work/refined-10.table" "$work/no-such-file" "$work/out/p.png"
refined_refusal 2 "needs a refined table, at least one grid table and a picture" "$work/refined-10.table" "$work/out/p.png"
refined_refusal 2 "unknown option: --colour" "$work/refined-10.table" "$work/grid-10.table" "$work/out/p.png" --colour red
"$source_dir/plots/vpscan-refined" --help | grep "^usage: vpscan-refined REFINED GRID" >/dev/null || fail "vpscan-refined --help"

# The certified frontier: a small certified table drawn, and its refusals.
"$vpscan" --steps 20 --bins 3 --vp-max 0.03 --certify 1e-3 > "$work/certified.table" 2>/dev/null
expect_png vpscan-certified 1000x1200 "$work/certified.table"
expect_png vpscan-certified 500x400 "$work/certified.table" --size 500x400 --title "three bins"
expect_refusal vpscan-certified 1 "not a table of vpscan --certify" "$work/refined-10.table" "$work/out/p.png"
head -n 2 "$work/certified.table" > "$work/certified-header.table"
expect_refusal vpscan-certified 1 "holds no data" "$work/certified-header.table" "$work/out/p.png"
{ head -n 2 "$work/certified.table"; printf '0\t0.1\t0.2\n'; } > "$work/certified-short.table"
expect_refusal vpscan-certified 1 "line 3 has 3 tab-separated fields, not the 12 of a certified table" \
  "$work/certified-short.table" "$work/out/p.png"

# Every vpscan picture takes a refined and a certified table (12 columns,
# s_lower after s) as it takes a grid's: a certified table with its last
# comment line (a budget too short for the top bin) and one without.
"$vpscan" --steps 10 --bins 4 --vp-max 0.0834 --certify 1e-3 --certify-seconds 0.1 --digits 17 \
  > "$work/certified-top.table" 2>/dev/null
tail -n 1 "$work/certified-top.table" | grep -q '^# ' || fail "the certified table has no last comment line"
for table in "$work/refined-10.table" "$work/certified.table" "$work/certified-top.table"; do
  expect_png vpscan-frontier 1000x1100 "$table"
  expect_png vpscan-convergence 1000x700 "$table"
  expect_png vpscan-configuration 1000x1300 "$table"
  # Beside itself as a grid: every gap zero, drawn at the floor.
  rm -rf "$work/out" && mkdir "$work/out"
  "$source_dir/plots/vpscan-refined" "$table" "$table" "$work/out/refined.png" \
    || fail "vpscan-refined of $table"
  [ "$(ls -A "$work/out")" = refined.png ] || fail "vpscan-refined of $table: left behind: $(ls -A "$work/out")"
  rm -rf "$work/out" && mkdir "$work/out"
  "$source_dir/plots/vpscan-convergence" "$work/grid-10.table" "$table" "$work/out/c.png" \
    || fail "vpscan-convergence of a grid above $table"
done
expect_png vpscan-certified 1000x1200 "$work/certified-top.table"
rm -rf "$work/out" && mkdir "$work/out"
# One table's gaps above itself are all zero: drawn at the floor, no failure.
"$source_dir/plots/vpscan-convergence" "$work/grid-10.table" "$work/grid-10.table" "$work/out/zero.png" \
  || fail "vpscan-convergence of gaps all zero"
# A certified table's rows are 12 fields; one of 11 among them is refused.
{ head -n 3 "$work/certified.table"; sed -n 3p "$work/certified.table" | cut -f 1-11; } > "$work/certified-mixed.table"
expect_refusal vpscan-frontier 1 "line 4 has 11 tab-separated fields, not 12" "$work/certified-mixed.table" "$work/out/p.png"

# The optimal configuration: every row drawn has the s and vp of its table
# row (the figures of the form drawn, by vpscan --evaluate, against the
# table's), its family is named, and the structure measured is written.
"$vpscan" --refine --digits 17 > "$work/refined-fine.table" 2>/dev/null
for table in "$work/refined-fine.table" "$work/certified-top.table"; do
  rm -rf "$work/out" && mkdir "$work/out"
  "$source_dir/plots/vpscan-configuration" "$table" "$work/out/c.png" --values "$work/configuration.values" \
    || { fail "vpscan-configuration --values of $table"; continue; }
  [ "$(ls -A "$work/out")" = c.png ] || fail "vpscan-configuration: left behind: $(ls -A "$work/out")"
  cut -f 4- "$work/configuration.values" | "$vpscan" --evaluate --digits 17 > "$work/configuration.figures" 2>&1 \
    || fail "vpscan --evaluate of the configurations drawn: $(head -2 "$work/configuration.figures")"
  awk -F '\t' '
      FILENAME == ARGV[1] { if ($0 !~ /^#/) { vp[++n] = $2; s[n] = $3 } next }
      FILENAME == ARGV[2] { if ($0 !~ /^#/) { family[++m] = $3; a0[m] = $4; b0[m] = $6; z0[m] = $8 } next }
      !/^#/ { k++; if (($2 - vp[k]) ^ 2 > 1e-28 || ($3 - s[k]) ^ 2 > 1e-28) { print "row " k ": vp " $2 ", s " $3 " but the table has " vp[k] ", " s[k]; bad = 1 } }
      END {
        if (k != n || m != n) { print k " figures and " m " rows drawn for " n " rows"; bad = 1 }
        for (i = 1; i <= m; i++) {
          if (family[i] !~ /^(equal-gamma|crossed|equal-index)$/) { print "row " i ": family " family[i]; bad = 1 }
          if (family[i] != "equal-index" && (z0[i] > 0.5 + 1e-6 || a0[i] > b0[i])) { print "row " i ": not drawn in its form"; bad = 1 }
        }
        exit bad
      }' "$table" "$work/configuration.values" "$work/configuration.figures" \
    || fail "vpscan-configuration of $table: the rows drawn are not the table's"
  grep -q '^# largest |a_0^2 + b_0^2 - 1|: ' "$work/configuration.values" \
    || fail "vpscan-configuration: no measure of a_0^2 + b_0^2"
done
# On the fixed grid's refined table beta and gamma reach 1/2 at vp = 0.0155.
"$source_dir/plots/vpscan-configuration" "$work/refined-fine.table" "$work/out/c.png" --values "$work/fine.values" \
  || fail "vpscan-configuration of the refined table"
awk '/^# beta_0, beta_1, gamma within .* of 1\/2 from vp = / {
       v = $0; sub(/.* from vp = /, "", v); v += 0; found = 1
       if (v < 0.0145 || v > 0.0165) { print "from vp = " v; bad = 1 } }
     END { exit bad || !found }' "$work/fine.values" || fail "vpscan-configuration: beta and gamma not 1/2 from vp = 0.0155"
expect_refusal vpscan-configuration 1 "not a table of vpscan --refine" "$work/grid-10.table" "$work/out/p.png"
printf '# vpscan 1.2.0, 10 steps, 4 bins, accurate arithmetic, refined\n# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1\n0\t0.01\t0.04\t0.5\t0.5\t0.1\t0.2\t0.3\t0.3\t0.2\t0.7\n' \
  > "$work/no-family.table"
expect_refusal vpscan-configuration 1 "line 3 is of none of the three families" "$work/no-family.table" "$work/out/p.png"

# Input that cannot make a picture: status 1.
: > "$work/empty.table"
echo "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1" > "$work/header-only.table"
printf '0.5 0.25 \n0.5 \n' > "$work/ragged.table"
printf '0.5 0.25 \n0.5 abc \n' > "$work/word.table"
printf '# header\n0\t0.1\t0.2\n' > "$work/short-rows.table"
echo "a file" > "$work/a-file"
png="$work/out/picture.png"
for script in vpscan-frontier rcrdtable-lines vpscan-convergence vpscan-certified vpscan-configuration; do
  good="$work/many.table"
  [ "$script" = rcrdtable-lines ] || good="$work/small.table"
  [ "$script" != vpscan-certified ] || good="$work/certified.table"
  [ "$script" != vpscan-configuration ] || good="$work/refined-10.table"
  expect_refusal "$script" 1 "no such table: $work/no-such-file" "$work/no-such-file" "$png"
  expect_refusal "$script" 1 "holds no data" "$work/empty.table" "$png"
  expect_refusal "$script" 1 "no such folder for the picture: $work/no-such-folder" "$good" "$work/no-such-folder/p.png"
  expect_refusal "$script" 1 "not a folder: $work/a-file" "$good" "$work/a-file/p.png"
  expect_refusal "$script" 1 "the picture's name is a folder" "$good" "$work/out"
  expect_refusal "$script" 2 "unknown option: --colour" "$good" "$png" --colour red
  [ "$script" = vpscan-convergence ] || expect_refusal "$script" 2 "needs a table and a picture" "$good" "$png" extra
  expect_refusal "$script" 2 "--size needs WxH" "$good" "$png" --size 800
  expect_refusal "$script" 2 "--size needs WxH" "$good" "$png" --size 20x20
  expect_refusal "$script" 2 "--title needs a value" "$good" "$png" --title
done
expect_refusal vpscan-frontier 1 "holds no data" "$work/header-only.table" "$png"
expect_refusal vpscan-frontier 1 "line 2 has 3 tab-separated fields, not 11" "$work/short-rows.table" "$png"
expect_refusal vpscan-convergence 1 "line 2 has 3 tab-separated fields, not 11: $work/short-rows.table" "$work/short-rows.table" "$png"
expect_refusal vpscan-convergence 1 "holds no data: $work/header-only.table" "$work/grid-10.table" "$work/header-only.table" "$png"
expect_refusal vpscan-convergence 1 "no such table: $work/no-such-file" "$work/grid-10.table" "$work/no-such-file" "$png"
expect_refusal vpscan-convergence 2 "needs at least one table and a picture" "$png" --
thirteen=() && for i in $(seq 13); do thirteen+=("$work/grid-10.table"); done
expect_refusal vpscan-convergence 2 "takes at most 12 tables" "${thirteen[@]}" "$png"
expect_refusal vpscan-frontier 2 "--steps needs a whole number" "$work/small.table" "$png" --steps 0
expect_refusal vpscan-frontier 2 "--bins needs a whole number" "$work/small.table" "$png" --bins x
expect_refusal rcrdtable-lines 1 "line 2 has 1 values, the first line 2" "$work/ragged.table" "$png"
expect_refusal rcrdtable-lines 1 "line 2, value 2 is not a number: abc" "$work/word.table" "$png"
expect_refusal rcrdtable-lines 2 "--dt needs a positive number" "$work/many.table" "$png" --dt 0
expect_refusal rcrdtable-lines 2 "--dt needs a positive number" "$work/many.table" "$png" --dt -1
expect_refusal rcrdtable-lines 2 "--lines needs a whole number" "$work/many.table" "$png" --lines -2
expect_refusal rcrdtable-lines 2 "--block-lines needs a whole number" "$work/many.table" "$png" --block-lines 0
expect_refusal rcrdtable-lines 2 "--xlabel needs a value" "$work/many.table" "$png" --xlabel

# Names that awk or cd could misread: a table named like an awk assignment or
# an option, a folder with a backslash, run under a set CDPATH; every script
# still draws, and its errors come on standard error alone.
mkdir -p "$work/odd\\folder"
cp "$work/many.table" "$work/odd\\folder/x=1.table"
cp "$work/small.table" "$work/odd\\folder/-small.table"
for case in "rcrdtable-lines|$work/odd\\folder/x=1.table" "vpscan-frontier|$work/odd\\folder/-small.table" \
            "vpscan-convergence|$work/odd\\folder/-small.table"; do
  script=${case%%|*} table=${case#*|}
  rm -rf "$work/out" && mkdir "$work/out"
  (cd "$work" && CDPATH=/ "$source_dir/plots/$script" "$table" "$work/out/p.png" > "$work/stdout" 2> "$work/stderr") \
    || fail "$script on $table under CDPATH: $(cat "$work/stderr")"
  [ -s "$work/out/p.png" ] || fail "$script on $table: no picture"
  [ ! -s "$work/stdout" ] || fail "$script on $table wrote to standard output: $(cat "$work/stdout")"
done
for script in rcrdtable-lines vpscan-frontier; do
  "$source_dir/plots/$script" "$work/word.table" "$png" > "$work/stdout" 2>/dev/null && fail "$script took a bad table"
  [ ! -s "$work/stdout" ] || fail "$script printed its error to standard output"
done
# No temporary file to be had: one line, status 1, not a silent exit.
err=$(TMPDIR="$work/no-such-folder" "$source_dir/plots/rcrdtable-lines" "$work/many.table" "$png" 2>&1) && fail "rcrdtable-lines without a temporary folder succeeded"
[[ "$err" == "rcrdtable-lines: cannot make a temporary file in $work/no-such-folder" ]] \
  || fail "rcrdtable-lines without a temporary folder: \"$err\""

# A failure replaces nothing: an earlier picture of the same name stays.
"$source_dir/plots/rcrdtable-lines" "$work/one.table" "$png"
cp "$png" "$work/earlier.png"
expect_refusal rcrdtable-lines 1 "holds no data" "$work/empty.table" "$png"
cmp -s "$png" "$work/earlier.png" || fail "a refused run changed the earlier picture"

# The band's numbers: block-summary.awk against a plain two-pass reckoning
# of the mean and the standard error over the blocks, element by element.
check_summary() {  # table keep
  local summary="$work/summary.txt" counts
  counts=$(SUMMARY=$summary awk -v keep="$2" -f "$source_dir/plots/block-summary.awk" < "$1")
  awk -v counts="$counts" -v keep="$2" '
    FNR == NR { for (i = 1; i <= NF; i++) { v[NR, i] = $i; sum[i] += $i } blocks = NR; width = NF; next }
    FNR == 1 {
      for (i = 1; i <= width; i++) {
        mean[i] = sum[i] / blocks
        for (b = 1; b <= blocks; b++) ss[i] += (v[b, i] - mean[i]) ^ 2
        se[i] = blocks > 1 ? sqrt(ss[i] / (blocks - 1) / blocks) : 0
      }
      shown = blocks < keep ? blocks : keep
      if (counts != blocks " " width " " shown) { print "counts " counts; bad = 1 }
    }
    {
      i = FNR
      if ($1 != i - 1) { print "element " i ": index " $1; bad = 1 }
      if (abs($2 - mean[i]) > 1e-12 || abs($3 - (mean[i] - se[i])) > 1e-12 || abs($4 - (mean[i] + se[i])) > 1e-12) {
        print "element " i ": " $2, $3, $4 " but mean " mean[i] ", se " se[i]; bad = 1
      }
      if (NF != 4 + shown) { print "element " i ": " NF - 4 " blocks kept"; bad = 1 }
      for (b = 1; b <= shown && b + 4 <= NF; b++)
        if ($(b + 4) != v[b, i]) { print "element " i ", block " b - 1 ": " $(b + 4); bad = 1 }
    }
    function abs(x) { return x < 0 ? -x : x }
    END { exit bad }' "$1" "$summary" || fail "block summary of $1 with $2 kept"
}
check_summary "$work/many.table" 5
check_summary "$work/one.table" 5
check_summary "$work/single-value.table" 0
printf '1 2 \n3 6 \n8 1 \n' > "$work/known.table"
check_summary "$work/known.table" 2
SUMMARY="$work/known.txt" awk -v keep=1 -f "$source_dir/plots/block-summary.awk" < "$work/known.table" >/dev/null
# Element 0: 1, 3, 8: mean 4, sd sqrt(13), se sqrt(13/3).
awk 'NR == 1 && ($2 != 4 || ($4 - $2 - sqrt(13 / 3)) ^ 2 > 1e-24 || $5 != 1) { exit 1 }' "$work/known.txt" \
  || fail "block summary of a known table: $(head -1 "$work/known.txt")"

# The blocking analysis against what it must give: for an AR(1) series of
# lag-one correlation r and standard deviation 0.1 over n records, the
# standard error of the mean is 0.1 / sqrt(n) for blocks of one record and
# 0.1 / sqrt(n) * sqrt((1 + r) / (1 - r)) once the blocks are far longer than
# the correlation time; for uncorrelated records it stays at the first.
python3 "$source_dir/bench/make-rcrd.py" 50000 --plain --correlation 0.9 > "$work/ar.rcrd"
python3 "$source_dir/bench/make-rcrd.py" 50000 --plain --correlation 0 > "$work/white.rcrd"
rm -rf "$work/out" && mkdir "$work/out"
"$source_dir/plots/rcrdtable-blocking" "$work/ar.rcrd" "$work/out/blocking.png" --values "$work/ar.values" \
  || fail "rcrdtable-blocking of a correlated stream"
[ "$(png_size "$work/out/blocking.png")" = 1000x600 ] || fail "rcrdtable-blocking: $(png_size "$work/out/blocking.png")"
"$source_dir/plots/rcrdtable-blocking" "$work/white.rcrd" "$work/out/white.png" --values "$work/white.values" \
  || fail "rcrdtable-blocking of an uncorrelated stream"
awk -v n=50000 'function off(x, want, by) { return x < want / by || x > want * by }
  FNR == 1 { first[FILENAME] = $3 }
  { last_b[FILENAME] = $1; last[FILENAME] = $3; if ($1 == 512) at512[FILENAME] = $3 }
  END {
    base = 0.1 / sqrt(n)
    if (off(first[ARGV[1]], base, 1.15)) { print "AR(1), one record a block: " first[ARGV[1]] " not about " base; bad = 1 }
    plateau = base * sqrt(1.9 / 0.1)
    if (off(at512[ARGV[1]], plateau, 1.35)) { print "AR(1), 512 records a block: " at512[ARGV[1]] " not about " plateau; bad = 1 }
    if (off(at512[ARGV[2]], base, 1.5)) { print "white noise, 512 records a block: " at512[ARGV[2]] " not about " base; bad = 1 }
    exit bad
  }' "$work/ar.values" "$work/white.values" || fail "rcrdtable-blocking: the standard errors are off"
# Each standard error's own uncertainty, the fourth column: for uncorrelated
# records the standard errors of every block size scatter about the true
# 0.1 / sqrt(n) by about it (a standard deviation of blocks - 1 degrees of
# freedom is off by 1 / sqrt(2 (blocks - 1)) of itself), so each lies within
# four of it, and it is that share of the true value.
awk -v n=50000 '
  { base = 0.1 / sqrt(n); want = base / sqrt(2 * ($2 - 1))
    if (NF != 4) { print "block size " $1 ": " NF " columns"; bad = 1; next }
    if ($4 < want / 1.2 || $4 > want * 1.2) { print "block size " $1 ": uncertainty " $4 ", not about " want; bad = 1 }
    if (($3 - base) ^ 2 > 16 * $4 ^ 2) { print "block size " $1 ": " $3 " more than four uncertainties from " base; bad = 1 } }
  END { exit bad }' "$work/white.values" || fail "rcrdtable-blocking: the standard errors' uncertainties are off"
printf 'header\n1 2 3 4\n' > "$work/short.rcrd"
err=$("$source_dir/plots/rcrdtable-blocking" "$work/short.rcrd" "$work/out/p.png" 2>&1) && fail "rcrdtable-blocking took 1 record"
[[ "$err" == "rcrdtable-blocking: 1 records: a blocking analysis needs at least 32"* ]] || fail "rcrdtable-blocking, too short: \"$err\""
printf 'header\n1 2 x 4\n' > "$work/word.rcrd"
err=$("$source_dir/plots/rcrdtable-blocking" "$work/word.rcrd" "$work/out/p.png" 2>&1) && fail "rcrdtable-blocking took a word"
[[ "$err" == "rcrdtable-blocking: record 1 (line 2): |c_1|^2 is not a number: x"* ]] || fail "rcrdtable-blocking, a word: \"$err\""
[ "$(ls -A "$work/out")" = "blocking.png
white.png" ] || fail "rcrdtable-blocking: left behind: $(ls -A "$work/out")"

# --help is the usage, status 0.
for script in vpscan-frontier rcrdtable-lines vpscan-convergence vpscan-certified vpscan-configuration; do
  "$source_dir/plots/$script" --help | grep "^usage: $script TABLE" >/dev/null || fail "$script --help"
done
"$source_dir/plots/rcrdtable-blocking" --help | grep "^usage: rcrdtable-blocking RCRD" >/dev/null || fail "rcrdtable-blocking --help"

[ "$failures" -eq 0 ] && echo "plots: all checks passed"
exit "$failures"
