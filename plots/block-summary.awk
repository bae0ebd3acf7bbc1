# A rcrdtable table in one pass: per element the running mean and sum of
# squared deviations (Welford's update, stable for many blocks), and the
# values of the first `keep` blocks. Writes to the file named by the
# environment's SUMMARY one line
# per element: its index from 0, the mean over the B blocks, mean - se,
# mean + se (se = sd / sqrt(B), sd the standard deviation across blocks; 0
# for a single block), then the kept blocks' values. Prints "B WIDTH SHOWN"
# on standard output; a ragged line, a value that is not a number or an
# empty table is reported on standard error with status 1.
#
# usage: SUMMARY=FILE awk -v keep=K -f block-summary.awk < TABLE
BEGIN {
  blocks = 0  # a number from the start: it is also an array subscript
  summary = ENVIRON["SUMMARY"]
  if (summary == "") { print "SUMMARY names no file" > "/dev/stderr"; bad = 1; exit 1 }
}
NF == 0 { next }
{
  if (width == 0) width = NF
  else if (NF != width) {
    printf "line %d has %d values, the first line %d\n", NR, NF, width > "/dev/stderr"; bad = 1; exit 1
  }
  for (i = 1; i <= NF; i++) {
    if ($i !~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/) {
      printf "line %d, value %d is not a number: %s\n", NR, i, $i > "/dev/stderr"; bad = 1; exit 1
    }
    v = $i + 0
    delta = v - mean[i]
    mean[i] += delta / (blocks + 1)
    m2[i] += delta * (v - mean[i])
    if (blocks < keep) kept[blocks, i] = $i
  }
  blocks++
}
END {
  if (bad) exit 1
  if (blocks == 0) { print "the table holds no data" > "/dev/stderr"; exit 1 }
  shown = blocks < keep ? blocks : keep
  for (i = 1; i <= width; i++) {
    se = blocks > 1 ? sqrt(m2[i] / (blocks - 1)) / sqrt(blocks) : 0
    line = sprintf("%d %.17g %.17g %.17g", i - 1, mean[i], mean[i] - se, mean[i] + se)
    for (b = 0; b < shown; b++) line = line " " kept[b, i]
    print line > summary
  }
  printf "%d %d %d\n", blocks, width, shown
}
