# gnuplot -c vpscan-certified.gp PNG SERIES TITLE EPS W H DESCRIPTION FACTS
# SERIES: per bin vp, s, s_lower and s - s_lower. DESCRIPTION: the table's
# comment line after the version (grid, bins, arithmetic, EPS). FACTS:
# "VP_FROM VP_TO Y_LOW Y_HIGH VP_STEP GROUND", the inset's ranges and its
# ticks' step ("-" for none) and where the last panel draws the bins of
# s <= 0.
png = ARG1; series = ARG2; title = ARG3; epsilon = real(ARG4); w = int(ARG5); h = int(ARG6)
description = ARG7; facts = ARG8
inset = word(facts, 1) ne "-"
ground = real(word(facts, 6))
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set multiplot title sprintf("%s\n%s", title, description) noenhanced
set grid
top = 0.95; panel = top / 3
# The proven band: too narrow to see but where s nears 0, which the inset
# shows at the scale of its last bins.
set origin 0, 2 * panel; set size 1, panel
set key bottom left noenhanced box opaque
set xlabel "vp"
set ylabel "least s in the bin of vp"
set title "the proven band s_lower <= least s <= s" noenhanced
plot series using 1:3:2 with filledcurves lc rgb "#ee6677" fillstyle transparent solid 0.5 \
       title "proven: s_lower <= least s <= s", \
     series using 1:2 with lines lw 1.5 lc rgb "#000000" title "s (refined)"
if (inset) {
  # Above the curve's falling right half, where the panel is empty.
  set origin 0.56, 2 * panel + 0.3 * panel; set size 0.4, panel * 0.56
  unset key
  set xrange [real(word(facts, 1)):real(word(facts, 2))]
  set yrange [real(word(facts, 3)):real(word(facts, 4))]
  set title "its last bins" noenhanced
  unset xlabel; unset ylabel
  set xtics real(word(facts, 5)) format "%g" font ",9"; set ytics font ",9"
  set object 1 rectangle from graph 0, graph 0 to graph 1, graph 1 behind fillcolor rgb "#ffffff" fillstyle solid 1.0
  plot series using 1:3:2 with filledcurves lc rgb "#ee6677" fillstyle transparent solid 0.5 notitle, \
       series using 1:2 with linespoints lw 1.5 pointtype 7 pointsize 0.5 lc rgb "#000000" notitle, \
       series using 1:3 with points pointtype 6 pointsize 0.7 lc rgb "#cc3344" notitle
  unset object 1
  set autoscale x; set autoscale y
  set xtics autofreq format "% h" font ",11"; set ytics autofreq font ",11"
  set key
  set xlabel "vp"
}
set origin 0, panel; set size 1, panel
set logscale y
set format y "10^{%L}"
set ylabel "s - s_lower" noenhanced
set title "the band's width, bin by bin: EPS where the proof finished, more where its budget ran out" noenhanced
set key bottom left
# A width of 0 (a bound equal to s) has no logarithm: drawn at 1e-18.
plot series using 1:($4 > 1e-18 ? $4 : 1e-18) with linespoints lw 1 lc rgb "#4477aa" \
       pointtype 7 pointsize 0.5 title "proven width of the band", \
     epsilon with lines dashtype 2 lc rgb "#ee6677" title sprintf("EPS = %g", epsilon)
# The width against s itself, both on log scales: where the width nears s
# the band is as wide as the frontier is high. A bin whose s is 0 or below
# (the top bin, at vp = 1/12, up to rounding) has no logarithm: drawn at
# GROUND with a marker of its own.
set origin 0, 0; set size 1, panel
set logscale x
set format x "10^{%L}"
set xrange [ground / 3:*]
set xlabel "s (refined)"
set title "the band's width against s, log scales" noenhanced
# The key on the right: a bin of s <= 0 is drawn at the left.
set key top right
plot series using ($2 > 0 ? $2 : NaN):($4 > 1e-18 ? $4 : 1e-18) with points lc rgb "#4477aa" \
       pointtype 7 pointsize 0.7 title "a bin", \
     series using ($2 <= 0 ? ground : NaN):($4 > 1e-18 ? $4 : 1e-18) with points lc rgb "#cc3344" \
       pointtype 8 pointsize 1.3 title sprintf("a bin of s <= 0 (the top bin), drawn at s = %g", ground), \
     x with lines dashtype 3 lc rgb "#000000" title "width = s", \
     epsilon with lines dashtype 2 lc rgb "#ee6677" title sprintf("EPS = %g", epsilon)
unset multiplot
