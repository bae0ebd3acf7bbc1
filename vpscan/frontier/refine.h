// The least s of every bin over the continuous families, refined from the
// grid's kept configurations by constrained local minimisation.
#pragma once

#include "vpscan/model/families.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

class min_s_vps_tp;

namespace frontier {

// One row of a table: a configuration, its family and its figures.
struct row_tp {
    model::configuration_tp c;
    model::family_tp family;
    double s, vp;
};

// Bin k's vp range by the store's rule: k <= vp (B - 1) / vp_max + 0.5 < k + 1,
// with bin 0 reaching down to -1.5 vp_max / (B - 1) and one bin holding everything.
struct bin_range_tp {
    long double low, high;
};
bin_range_tp bin_range(std::int32_t k, std::size_t n_bins, double vp_max);

// The rows of a store, bin by bin (empty bins empty). The family comes from
// the indices; the figures are the store's own.
std::vector<std::optional<row_tp>> rows_of(const min_s_vps_tp& store);

struct refine_statistics_tp {
    std::int64_t starts = 0;       // local minimisations run
    std::int64_t evaluations = 0;  // of s* and vp with their gradients
    std::int32_t lowered = 0;      // occupied bins whose row was replaced
    std::int32_t added = 0;        // empty bins filled
    std::int32_t passes = 0;       // passes over the bins
    bool stopped = false;          // `stopped` said so: the rows are not the result
};

// Replaces the row of every occupied bin by a configuration of lower s in the
// same bin where the refinement finds one (figures_of decides, and the
// store's bin rule), so that no bin gets worse, and fills every empty bin
// that the continuous families reach from its neighbours' rows, so that a
// coarse grid gives the table of a fine one. The rows must carry the accurate
// arithmetic's figures. The result is the same
// for every n_threads (>= 1).
// The bins spread over vp from 0 to vp_max, as the store's.
std::vector<std::optional<row_tp>> refine(const std::vector<std::optional<row_tp>>& rows,
                                          int n_threads, refine_statistics_tp* statistics = nullptr,
                                          double vp_max = 1, bool (*stopped)() = nullptr);

// The table lines of the rows (the header is the caller's), flushed after
// each, in the stream's number format.
void write_rows(std::ostream& out, const std::vector<std::optional<row_tp>>& rows);

}  // namespace frontier
