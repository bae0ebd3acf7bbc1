// vpscan --evaluate: the figures of configurations read as text, written as
// table lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace frontier {

// Reads `in` line by line: empty lines and lines that start with '#' (a
// table's comment and header) are passed over; every other line holds either
// the eleven columns of a vpscan table (entry, vp and s are read over) or the
// eight configuration columns a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1,
// separated by blanks or tabs, each a number in [0, 1]. Writes `comment` as
// a comment line, the table's header and, for every configuration, a table
// line with the accurate s and vp; the entry is the bin of vp among n_bins
// bins over [0, vp_max], or -1 where vp lies outside them. Numbers with `digits` significant
// digits.
//
// Everything is written only once the whole input has been read: on a
// malformed line `out` gets nothing, `error` gets one message naming the
// line, and the result is 1; else 0.
int evaluate_rows(std::istream& in, std::ostream& out, std::ostream& error, std::size_t n_bins,
                  double vp_max, int digits, const std::string& comment);

}  // namespace frontier
