// vpscan --evaluate: the figures of configurations read as text, written as
// table lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <string>

namespace frontier {

// A line of input is at most this long (a mebibyte): a table's line is a
// few hundred bytes, and an input without line feeds must not take all
// memory.
inline constexpr std::size_t max_line_bytes = std::size_t{1} << 20;

// How near the doubles must satisfy a family's relations (see
// is_near_member): within 1e-5, so that a table written with 6 or more
// digits reads back, while a state off the model (a_1 = 0.95 for a_0 = 0.3,
// whose normalisation is off by 7.5e-3) does not.
inline constexpr double family_tolerance = 1e-5;

struct evaluate_settings_tp {
    std::size_t n_bins = 1000;
    double vp_max = 1;
    int digits = 6;
    std::string comment;  // the table's first line, without its '#'
    bool any = false;     // --any: configurations outside the families too
    // The C stream under `in`, where there is one, whose error flag tells a
    // failed read from the end of the input.
    std::FILE* input_file = nullptr;
};

// Reads `in` line by line: empty lines and lines that start with '#' (a
// table's comment and header) are passed over; every other line holds either
// the eleven columns of a vpscan table (entry, vp, s), a certified table's
// twelve (entry, vp, s, s_lower), or the eight configuration columns a_0 a_1
// b_0 b_1 beta_0 beta_1 gamma_0 gamma_1, separated by blanks or tabs. The
// entry must be a whole number and vp, s and s_lower numbers (their values
// are not used); the eight are numbers in [0, 1] (a leading '+' taken, -0
// read as 0) whose configuration belongs to one of the model's families
// within family_tolerance, unless `any`. Writes the comment line, the
// table's header and, for every configuration, a table line with the
// accurate s and vp; the entry is the bin of vp among n_bins bins over [0,
// vp_max], or -1 where vp lies outside them. Numbers with `digits`
// significant digits.
//
// Everything is written only once the whole input has been read: on a
// malformed line (or one longer than max_line_bytes, or a failed read) `out`
// gets nothing, `error` gets one message naming the line, with any field it
// echoes cut to a few dozen characters, and the result is 1; else 0.
int evaluate_rows(std::istream& in, std::ostream& out, std::ostream& error, const evaluate_settings_tp& settings);

}  // namespace frontier
