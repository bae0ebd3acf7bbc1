# The vpscan table as pictures: the least s against vp, and below it the
# amplitudes and parameters of the configuration that reaches it.
# gnuplot -c vpscan-frontier.gp TABLE PNG
set terminal pngcairo size 1000,900 font ",11"
set output ARG2
set datafile separator "\t"
set datafile commentschars "#"
set multiplot layout 2,1 title "vpscan: least s per vp bin"
set grid
set key outside right
set xlabel "vp"
set ylabel "s"
plot ARG1 using 2:3 with linespoints pointtype 7 pointsize 0.6 title "least s"
set ylabel "value"
set yrange [-0.05:1.05]
names = "a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1"
plot for [i=1:8] ARG1 using 2:(column(i + 3)) with points pointtype 7 pointsize 0.7 title word(names, i)
unset multiplot
