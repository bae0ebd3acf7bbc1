// The settings besides the grid that shape a run's table, as the
// checkpoints keep them, and the values each may take.
#pragma once

#include <cstdint>
#include <string>

namespace run {

// Significant digits of the table's numbers: 17 writes every double so that
// it reads back exactly; 6 is the output streams' own default.
inline constexpr int default_digits = 6;
inline constexpr int min_digits = 1, max_digits = 17;
// The certification's gap EPS, from 1e-15 (below 1e-12 the enclosures'
// rounding dominates) to 1. Each bin's budget is counted in boxes, so that
// the table is the same on every machine; the default gives the walk to
// EPS four million boxes (four fifths of the budget), about twelve seconds
// a bin at 3.4e5 boxes a second a core: the fixed grid to 1e-12 but the
// bins from vp = 0.076 up, which the rest bounds to coarser gaps
// (docs/benchmarks.md).
// A limit by the clock, 0.1 s to a day, may be added.
inline constexpr double min_certify_epsilon = 1e-15, max_certify_epsilon = 1;
inline constexpr std::int64_t default_certify_boxes = 5000000, min_certify_boxes = 1,
                              max_certify_boxes = 1000000000000;
inline constexpr double min_certify_seconds = 0.1, max_certify_seconds = 86400;

// The settings besides the grid that shape a run's table, so that a resumed
// run writes the table of the uninterrupted one.
struct table_settings_tp {
    int digits = default_digits;
    bool refine = false;
    std::string certify;           // --certify's EPS as given; empty: none
    std::int64_t certify_boxes = 0;
    std::string certify_seconds;   // as given; empty: no limit by the clock
    std::string output;            // --output's name; empty: standard output

    friend bool operator==(const table_settings_tp&, const table_settings_tp&) = default;
};

}  // namespace run
