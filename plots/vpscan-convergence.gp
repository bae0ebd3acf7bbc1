# gnuplot -c vpscan-convergence.gp PNG SERIES TITLE COUNT W H FLOOR
# SERIES holds COUNT blocks, each its label line and then vp, s and the gap
# above the last table's s of every occupied bin. Above, the least s of
# each table, joined in vp order; below, each table's gap above the last on
# a log scale; gaps of 1e-15 and less (zero or negative, up to the figures'
# own rounding) at FLOOR, each with an open triangle in its table's colour.
png = ARG1; series = ARG2; title = ARG3; count = int(ARG4); w = int(ARG5); h = int(ARG6)
ground = real(ARG7)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set title title noenhanced
set grid
set key top right noenhanced box opaque
set xlabel "vp"
set ylabel "least s in the bin of vp"
# Distinct colours and markers, from coarse to fine in the order given.
colours = "#4477aa #ee6677 #228833 #ccbb44 #66ccee #aa3377 #bbbbbb #000000 #994455 #117733 #332288 #882255"
markers = "7 5 9 13 11 4 6 8 10 12 14 1"
set multiplot layout 2,1
plot for [i=0:count-1] series index i using 1:2 with linespoints lw 1 \
     lc rgb word(colours, i + 1) pointtype int(word(markers, i + 1)) pointsize 0.5 \
     title columnheader(1)
set logscale y
set format y "10^{%L}"
set title "each table's least s above the last table's, bin by bin" noenhanced
set ylabel "s above the last table's"
set datafile missing "-"
if (count > 1) {
  set yrange [ground / 3:*]
  plot for [i=0:count-2] series index i using 1:($3 > 1e-15 ? $3 : NaN) with linespoints lw 1 \
       lc rgb word(colours, i + 1) pointtype int(word(markers, i + 1)) pointsize 0.5 \
       title columnheader(1), \
       for [i=0:count-2] series index i using 1:($3 <= 1e-15 ? ground : NaN) with points \
       lc rgb word(colours, i + 1) pointtype 10 pointsize 1.1 notitle, \
       NaN with points lc rgb "#000000" pointtype 10 pointsize 1.1 \
       title sprintf("gap zero or below (<= 1e-15): drawn at %g", ground), \
       ground with lines dashtype 3 lc rgb "#888888" notitle
} else {
  set label 1 "one table: no gap to draw" at graph 0.5, 0.5 center
  unset key
  set yrange [1e-16:1e-2]
  plot 1e-30 notitle
}
unset multiplot
