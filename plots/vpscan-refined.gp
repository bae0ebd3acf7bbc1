# gnuplot -c vpscan-refined.gp PNG SERIES TITLE COUNT W H DESCRIPTION FLOOR
# SERIES: block 0 the refined table (label, then vp and s); blocks 1 ... COUNT
# the grids (label, then vp, s and the gap above the refined s). DESCRIPTION:
# the refined table's comment line after the version (its grid, bins, and
# the EPS of a certified table). FLOOR: where gaps of 1e-15 and less go.
png = ARG1; series = ARG2; title = ARG3; count = int(ARG4); w = int(ARG5); h = int(ARG6)
description = ARG7; ground = real(ARG8)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
colours = "#4477aa #ee6677 #228833 #ccbb44 #66ccee #aa3377 #bbbbbb #994455"
markers = "7 5 9 13 11 4 6 8"
set multiplot layout 2,1 title sprintf("%s\nthe refined frontier: %s", title, description) noenhanced
set grid
set key top right noenhanced box opaque
set xlabel "vp"
set ylabel "least s in the bin of vp"
plot for [i=1:count] series index i using 1:2 with points \
       lc rgb word(colours, i) pointtype int(word(markers, i)) pointsize 0.6 title columnheader(1), \
     series index 0 using 1:2 with lines lw 2 lc rgb "#000000" title "refined"
set logscale y
set format y "10^{%L}"
set ylabel "grid s - refined s"
set key bottom left
# Gaps of 1e-15 and less (a grid row already at the refined value, as in
# the top bin, up to the figures' own rounding) at the floor, each with an
# open triangle in its grid's colour.
set yrange [ground / 3:*]
plot for [i=1:count] series index i using 1:($3 > 1e-15 ? $3 : NaN) with linespoints lw 1 \
       lc rgb word(colours, i) pointtype int(word(markers, i)) pointsize 0.5 title columnheader(1), \
     for [i=1:count] series index i using 1:($3 <= 1e-15 ? ground : NaN) with points \
       lc rgb word(colours, i) pointtype 10 pointsize 1.1 notitle, \
     NaN with points lc rgb "#000000" pointtype 10 pointsize 1.1 \
       title sprintf("gap zero or below (<= 1e-15): drawn at %g", ground), \
     ground with lines dashtype 3 lc rgb "#888888" notitle
unset multiplot
