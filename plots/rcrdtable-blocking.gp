# gnuplot -c rcrdtable-blocking.gp PNG SERIES TITLE W H
# SERIES: block size, number of blocks, standard error of the mean, a line
# each. The error against the block size on a log scale in b.
png = ARG1; series = ARG2; title = ARG3; w = int(ARG4); h = int(ARG5)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set title title noenhanced
set grid
set logscale x 2
set xlabel "records a block"
set ylabel "standard error of the mean of |c_1|^2"
set key top left noenhanced box opaque
plot series using 1:3 with linespoints lw 1.5 pointtype 7 pointsize 0.8 lc rgb "#0044aa" \
     title "sd of the block means / sqrt(blocks)"
