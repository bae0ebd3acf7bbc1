# gnuplot -c vpscan-configuration.gp PNG SERIES TITLE DESCRIPTION STRUCTURE HALF_FROM W H
# SERIES: per bin entry, vp, family and a_0 a_1 b_0 b_1 beta_0 beta_1
# gamma_0 gamma_1 in the form drawn (comment lines first). DESCRIPTION: the
# table's comment line after the version; STRUCTURE: what was measured;
# HALF_FROM: the vp from which beta and gamma are 1/2 (NaN: none).
# Five panels against vp, each bin's point marked by its row's family.
png = ARG1; series = ARG2; title = ARG3; description = ARG4; structure = ARG5
half_from = real(ARG6); w = int(ARG7); h = int(ARG8)
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set datafile commentschars "#"
set multiplot layout 5,1 title sprintf("%s\n%s\n%s\n%s", title, description, structure, \
    "each row drawn as its equal of the same s and vp with equal gammas, beta_0 <= 1/2 and a_0 <= b_0") \
    noenhanced
set grid
set key outside right top vertical noenhanced
set lmargin at screen 0.08
set rmargin at screen 0.78
# A little beyond 1/12, so that the top bin's point stands clear of the edge.
set xrange [0:0.0845]
set xtics 0.01
set xlabel "vp"
families = "equal-gamma crossed equal-index"
colours = "#4477aa #ee6677 #228833"
markers = "7 9 5"
if (half_from == half_from) {
  set arrow 1 from half_from, graph 0 to half_from, graph 1 nohead dashtype 2 lc rgb "#888888"
}
# One series per family: the column where the row is of it, else no point.
of(i, c) = strcol(3) eq word(families, i) ? column(c) : NaN

set title "a_0 (the smaller amplitude of branch 0)" noenhanced
set ylabel "a_0"
set yrange [*:*]
plot for [i=1:3] series using 2:(of(i, 4)) with points lc rgb word(colours, i) \
     pointtype int(word(markers, i)) pointsize 0.6 title word(families, i)

set title "b_0, beside sqrt(1 - a_0^2)" noenhanced
set ylabel "b_0"
plot for [i=1:3] series using 2:(of(i, 6)) with points lc rgb word(colours, i) \
     pointtype int(word(markers, i)) pointsize 0.6 title word(families, i), \
     series using 2:(strcol(3) eq "equal-index" ? NaN : sqrt(1 - $4 ** 2)) with lines lw 1 \
     lc rgb "#000000" title "sqrt(1 - a_0^2)"

set title "beta_0" noenhanced
set ylabel "beta_0"
set yrange [*:*]
plot for [i=1:3] series using 2:(of(i, 8)) with points lc rgb word(colours, i) \
     pointtype int(word(markers, i)) pointsize 0.6 title word(families, i), \
     0.5 with lines dashtype 3 lc rgb "#000000" title "1/2"

set title "beta_1" noenhanced
set ylabel "beta_1"
plot for [i=1:3] series using 2:(of(i, 9)) with points lc rgb word(colours, i) \
     pointtype int(word(markers, i)) pointsize 0.6 title word(families, i), \
     0.5 with lines dashtype 3 lc rgb "#000000" title "1/2"

set title "gamma (gamma_0 = gamma_1 in the equal-gamma form)" noenhanced
set ylabel "gamma_0"
set yrange [*:*]
plot for [i=1:3] series using 2:(of(i, 10)) with points lc rgb word(colours, i) \
     pointtype int(word(markers, i)) pointsize 0.6 title word(families, i), \
     0.5 with lines dashtype 3 lc rgb "#000000" title "1/2"
unset multiplot
