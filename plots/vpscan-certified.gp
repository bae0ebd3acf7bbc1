# gnuplot -c vpscan-certified.gp PNG SERIES TITLE EPS W H
# SERIES: per bin vp, s, s_lower and s - s_lower.
png = ARG1; series = ARG2; title = ARG3; epsilon = real(ARG4); w = int(ARG5); h = int(ARG6)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set multiplot layout 2,1 title title noenhanced
set grid
set key top right noenhanced box opaque
set xlabel "vp"
set ylabel "least s in the bin of vp"
# The band is drawn at least a few pixels wide: where it is narrower, the
# line of s is all one sees, as it should be.
plot series using 1:3:2 with filledcurves lc rgb "#ee6677" fillstyle transparent solid 0.5 \
       title "proven: s_lower <= least s <= s", \
     series using 1:2 with lines lw 1.5 lc rgb "#000000" title "s (refined)"
set logscale y
set format y "10^{%L}"
set ylabel "s - s_lower" noenhanced
set key bottom right
# A width of 0 (a bound equal to s) has no logarithm: drawn at 1e-18.
plot series using 1:($4 > 1e-18 ? $4 : 1e-18) with linespoints lw 1 lc rgb "#4477aa" \
       pointtype 7 pointsize 0.5 title "proven width of the band", \
     epsilon with lines dashtype 2 lc rgb "#ee6677" title sprintf("EPS = %g", epsilon)
unset multiplot
