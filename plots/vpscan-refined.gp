# gnuplot -c vpscan-refined.gp PNG SERIES TITLE COUNT W H
# SERIES: block 0 the refined table (label, then vp and s); blocks 1 ... COUNT
# the grids (label, then vp, s and the gap above the refined s).
png = ARG1; series = ARG2; title = ARG3; count = int(ARG4); w = int(ARG5); h = int(ARG6)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
colours = "#4477aa #ee6677 #228833 #ccbb44 #66ccee #aa3377 #bbbbbb #994455"
markers = "7 5 9 13 11 4 6 8"
set multiplot layout 2,1 title title noenhanced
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
# Gaps below 1e-15 (a grid row already at the refined value, as in the top
# bin, up to the figures' own rounding) are left out.
plot for [i=1:count] series index i using 1:($3 > 1e-15 ? $3 : NaN) with linespoints lw 1 \
       lc rgb word(colours, i) pointtype int(word(markers, i)) pointsize 0.5 title columnheader(1)
unset multiplot
