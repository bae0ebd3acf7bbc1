# gnuplot -c rcrdtable-blocking.gp PNG SERIES TITLE W H
# SERIES: block size, number of blocks, standard error of the mean and its
# uncertainty, a line each. The error against the block size on a log scale
# in b, with bars of plus and minus its uncertainty.
png = ARG1; series = ARG2; title = ARG3; w = int(ARG4); h = int(ARG5)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set title title noenhanced
set grid
set logscale x 2
# Room beside the first and last block sizes for their error bars.
set offsets graph 0.03, graph 0.03, 0, 0
set xlabel "records a block"
set ylabel "standard error of the mean of |c_1|^2"
set key top left noenhanced box opaque
plot series using 1:3 with lines lw 1.5 lc rgb "#0044aa" notitle, \
     series using 1:3:4 with yerrorbars pointtype 7 pointsize 0.8 lc rgb "#0044aa" \
     title "sd of the block means / sqrt(blocks), with bars of ± SE / sqrt(2 (blocks − 1))"
