# gnuplot -c rcrdtable-lines.gp PNG SUMMARY BLOCKS WIDTH SHOWN TITLE W H [DT]
# SUMMARY: x, mean, mean - se, mean + se, then SHOWN blocks, one line per
# element (see plots/rcrdtable-lines).
png = ARG1; summary = ARG2; blocks = int(ARG3); width = int(ARG4); shown = int(ARG5)
title = ARG6; w = int(ARG7); h = int(ARG8); dt = (ARGC >= 9 && ARG9 ne "") ? real(ARG9) : 0
set terminal pngcairo size w,h font ",11"
set output png
set grid
set key top right opaque box
band = blocks > 1 ? "; band: ± 1 standard error of the mean" : ""
set title sprintf("%s\n{/*0.8 %d block%s of %d values a line%s}", title, blocks, \
                  blocks == 1 ? "" : "s", width, band) enhanced
set ylabel "average of |c_1|^2"
if (dt > 0) { set xlabel "time"; x(e) = e * dt } else { set xlabel "element of the averaged line"; x(e) = e }
set style fill transparent solid 0.45 noborder
mean_title = blocks > 1 ? sprintf("mean of %d blocks", blocks) : "the one block"
lines_title(k) = k == 0 ? (shown == 1 ? "block 0" : sprintf("blocks 0 to %d", shown - 1)) : ""
if (blocks > 1) {
  # The single blocks behind, then the band, then the mean on top.
  plot for [k=0:shown-1] summary using (x($1)):(column(5 + k)) with lines lw 0.6 lc rgb "#aaaaaa" title lines_title(k), \
       summary using (x($1)):3:4 with filledcurves lc rgb "#ee7733" title "± 1 standard error", \
       summary using (x($1)):2 with lines lw 1.5 lc rgb "#0044aa" title mean_title
} else {
  plot summary using (x($1)):2 with lines lw 2 lc rgb "#114477" title mean_title
}
