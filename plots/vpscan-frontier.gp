# gnuplot -c vpscan-frontier.gp PNG TABLE TITLE FACTS W H
# FACTS: "STEPS BINS OCCUPIED ARITHMETIC REFINED VP_LOW VP_HIGH CERTIFIED FIELDS"
# in one word list; CERTIFIED is the EPS of a certified table ("-": none),
# FIELDS 11, or 12 where s_lower follows s.
# Three panels over every vp the table holds (0 to 1/12 at least): the least
# s, whatever its sign; the amplitudes of the configuration that reaches it;
# its parameters. The least s is joined in bin (that is vp) order. The
# amplitudes and parameters are points, each series with its own marker and
# colour (neighbouring bins may keep configurations with the branches
# swapped, or of the other family, and lines would zigzag between them),
# thinned to the markers of about 200 bins so that the series stay apart.
png = ARG1; table = ARG2; title = ARG3; facts = ARG4; w = int(ARG5); h = int(ARG6)
steps = int(word(facts, 1)); bins = int(word(facts, 2)); occupied = int(word(facts, 3))
arithmetic = word(facts, 4); refined = int(word(facts, 5))
vp_low = real(word(facts, 6)); vp_high = real(word(facts, 7))
certified = word(facts, 8); fields = int(word(facts, 9))
first = fields - 7  # the column of a_0
thin = occupied > 200 ? int(ceil(occupied / 200.0)) : 1
markers_note = thin > 1 ? sprintf("; markers of every %d-th bin", thin) : ""
set terminal pngcairo size w,h font ",11"
set output png
set datafile separator "\t"
set datafile commentschars "#"
set multiplot layout 3,1 title sprintf("%s\n{/*0.8 grid of %d steps per index, %d bins, %s arithmetic%s; %d bins occupied%s}", \
    title, steps, bins, arithmetic, refined ? ", refined" : "", occupied, markers_note) enhanced
# (A certified table's EPS goes into the first panel's title.)
set grid
# The legend in one row above each panel, so that the panels keep the width.
set key outside top center horizontal noenhanced
# The same plot area in every panel.
set lmargin at screen 0.09
set rmargin at screen 0.97
set xrange [(vp_low < 0 ? vp_low : 0):(vp_high > 1.0/12 ? vp_high : 1.0/12)]
set xtics 0.01
set xlabel "vp"

set ylabel "s"
set yrange [*:*]
if (certified eq "-") {
  set title "least s"
  set key off  # one series, named by the panel's title
  plot table using 2:3 with linespoints lw 1 lc rgb "#0044aa" pointtype 7 pointsize 0.6 notitle
  set key
} else {
  set title sprintf("least s, and the bound s_lower proven below it (certified to %s)", certified) noenhanced
  plot table using 2:3 with linespoints lw 1 lc rgb "#0044aa" pointtype 7 pointsize 0.6 title "s", \
       table using 2:4 with lines lw 1 dashtype 2 lc rgb "#ee6677" title "s_lower"
}

# Four clearly distinct colours and four marker shapes per panel.
colours = "#4477aa #ee6677 #228833 #aa3377"
markers = "7 5 9 13"
set yrange [-0.05:1.05]
set ylabel "value"
set title "amplitudes of the kept configuration"
amplitudes = "a_0 a_1 b_0 b_1"
plot for [i=1:4] table every thin using 2:(column(first + i - 1)) with points \
     lc rgb word(colours, i) pointtype int(word(markers, i)) pointsize 0.8 title word(amplitudes, i)

set title "parameters of the kept configuration"
parameters = "beta_0 beta_1 gamma_0 gamma_1"
plot for [i=1:4] table every thin using 2:(column(first + i + 3)) with points \
     lc rgb word(colours, i) pointtype int(word(markers, i)) pointsize 0.8 title word(parameters, i)
unset multiplot
