# gnuplot -c rcrdtable-lines.gp PNG SUMMARY "BLOCKS WIDTH SHOWN BLOCK_LINES" TITLE W H DT XLABEL
# BLOCK_LINES 0, DT and XLABEL empty: not given.
# SUMMARY: x, mean, mean - se, mean + se, then SHOWN blocks, one line per
# element (see plots/rcrdtable-lines).
png = ARG1; summary = ARG2
# ARG3: the numbers, as words (gnuplot passes nine arguments at most).
blocks = int(word(ARG3, 1)); width = int(word(ARG3, 2)); shown = int(word(ARG3, 3))
block_lines = int(word(ARG3, 4))
title = ARG4; w = int(ARG5); h = int(ARG6); dt = ARG7 ne "" ? real(ARG7) : 0
xlabel = ARG8
set terminal pngcairo size w,h font ",11"
set output png
set grid
set key top right opaque box noenhanced
band = blocks > 1 ? "; band: ± 1 standard error of the mean" : ""
averaged = block_lines > 0 ? sprintf(", each the average of %d line%s", block_lines, block_lines == 1 ? "" : "s") : ""
set title sprintf("%s\n{/*0.8 %d block%s%s, %d values a line%s}", title, blocks, \
                  blocks == 1 ? "" : "s", averaged, width, band) enhanced
set ylabel "average of |c_1|^2"
if (dt > 0) { x(e) = e * dt } else { x(e) = e }
if (xlabel ne "") { set xlabel xlabel noenhanced } else { \
  if (dt > 0) { set xlabel "time" } else { set xlabel "element of the averaged line" } }
# The x axis ends where the data ends (a single element gets a unit around it).
if (width > 1) { set xrange [x(0):x(width - 1)] } else { set xrange [x(0) - 0.5 * (dt > 0 ? dt : 1):x(0) + 0.5 * (dt > 0 ? dt : 1)] }
set style fill transparent solid 0.7 noborder
mean_title = blocks > 1 ? sprintf("mean of %d blocks", blocks) : "the one block"
# The single blocks in colours of their own, lighter than the mean; the
# first eight are named in the legend.
block_colours = "#66ccee #228833 #ccbb44 #aa3377 #bbbbbb #4477aa #ee6677 #999933"
block_colour(k) = word(block_colours, k % 8 + 1)
block_title(k) = k < 8 ? sprintf("block %d", k) : ""
if (blocks > 1) {
  # The single blocks behind, then the band, then the mean on top.
  plot for [k=0:shown-1] summary using (x($1)):(column(5 + k)) with lines lw 0.8 \
         lc rgb block_colour(k) title block_title(k), \
       summary using (x($1)):3:4 with filledcurves lc rgb "#ee7733" title "± 1 standard error", \
       summary using (x($1)):2 with lines lw 0.8 lc rgb "#0044aa" title mean_title
} else {
  plot summary using (x($1)):2 with lines lw 2 lc rgb "#114477" title mean_title
}
