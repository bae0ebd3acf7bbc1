// The fixed grid's refined rows (100 steps, 1000 bins), computed once a
// process: the bins the certificate tests try.
#pragma once

#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"

#include <optional>
#include <vector>

namespace fixed_grid {

inline constexpr std::size_t n_bins = 1000;

inline const std::vector<std::optional<frontier::row_tp>>& refined_rows()
{
    static const auto rows = [] {
        min_s_vps_tp store(100, static_cast<std::int32_t>(n_bins), model::arithmetic_tp::accurate);
        for (std::int32_t i = 0; i < 100; ++i)
            store.sample_slice(i);
        return frontier::refine(frontier::rows_of(store), 2);
    }();
    return rows;
}

}  // namespace fixed_grid
