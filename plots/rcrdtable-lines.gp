# A rcrdtable output as a picture: each averaged line one curve over its
# element index. gnuplot -c rcrdtable-lines.gp TABLE PNG
set terminal pngcairo size 1000,600 font ",11"
set output ARG2
stats ARG1 matrix nooutput
blocks = STATS_size_y
set grid
set key outside right
set title "rcrdtable: averaged |c_1|^2 per block"
set xlabel "element of the averaged line"
set ylabel "average of |c_1|^2"
plot for [b=0:blocks-1] ARG1 matrix every :::b::b using 1:3 with lines title sprintf("block %d", b)
