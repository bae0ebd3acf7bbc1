// The scan's anchor rows: the largest change of a group's bound between two
// rows (bound_change) against the bounds themselves, and stores scanned with
// and without anchor rows, which must be the same bit for bit. The anchor
// slack itself is checked against every group's exact least s in
// screen-margin-test.
#include "branch-tables.h"
#include "fast-scan.h"
#include "min-s-vps.h"
#include "simd-paths.h"
#include "store-equality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

namespace {

double bound_of(const branch_tp& b0, const branch_tp& b1, bool crossed)
{
    const Q_shape_tp q = crossed ? sum_mirrored_w(b0.shape_mb, b1.shape_mb)
                                 : sum_same_w(b0.shape_mb, b1.shape_mb);
    return s_bound_without_margin(b0.P_mb, b1.P_mb, max_on_unit_interval(q));
}

// Every pair of beta_0 rows of every amplitude pair up to 16 steps, every
// beta_1 and both groups: the bound moves by no more than bound_change says
// (with the scan's allowance for its roundings).
TEST(anchor_rows, bound_change_covers_every_row_pair)
{
    for (const arithmetic_tp arithmetic : {arithmetic_tp::specified, arithmetic_tp::accurate}) {
        double largest_ratio = 0;
        long checked = 0;
        for (int n_steps = 2; n_steps <= 16; ++n_steps) {
            const int n = n_steps - 1;
            const grid_tp grid(n, arithmetic);
            for (int a = 0; a <= n; ++a)
                for (int b = 0; b <= n; ++b) {
                    if (a == b)
                        continue;
                    const pair_tables_tp t = pair_tables(grid, a, b);
                    for (int from = 0; from <= n; ++from)
                        for (int to = 0; to <= n; ++to) {
                            const branch_tp& f = t.branch_0[static_cast<std::size_t>(from)];
                            const branch_tp& g = t.branch_0[static_cast<std::size_t>(to)];
                            const double c = bound_change(f.P_mb, f.shape_mb, g.P_mb, g.shape_mb);
                            for (int beta_1 = 0; beta_1 <= n; ++beta_1)
                                for (const bool crossed : {false, true}) {
                                    const branch_tp& b1 =
                                        (crossed ? t.crossed : t.equal_gamma)[static_cast<std::size_t>(beta_1)];
                                    const double moved = std::fabs(bound_of(g, b1, crossed) - bound_of(f, b1, crossed));
                                    ++checked;
                                    if (c > 0)
                                        largest_ratio = std::max(largest_ratio, moved / c);
                                    ASSERT_LE(moved, c * (1 + 1e-12) + 1e-13)
                                        << "(" << a << ", " << b << ") rows " << from << " -> " << to
                                        << ", beta_1 " << beta_1 << (crossed ? " crossed" : " equal-gamma")
                                        << ", " << n_steps << " steps";
                                }
                        }
                }
        }
        // The bound is tight: some row pair moves a group by nearly all of it.
        EXPECT_GT(largest_ratio, 0.5);
        std::printf("%s: %ld checks, largest move %.3f of bound_change\n", arithmetic_name(arithmetic),
                    checked, largest_ratio);
    }
}

using case_tp = std::tuple<simd_path_tp, arithmetic_tp>;
class with_and_without : public ::testing::TestWithParam<case_tp> {};

// Slices of the 200-step grid on a store that earlier slices have filled
// (an empty one covers nothing), with and without anchor rows.
TEST_P(with_and_without, slices_of_a_200_step_grid)
{
    const simd_path_tp path = std::get<0>(GetParam());
    const arithmetic_tp arithmetic = std::get<1>(GetParam());
    SKIP_UNLESS_SUPPORTED(path);
    const int n_steps = 200;
    for (const int slice : {0, 1, 57, 130, 198, 199}) {
        min_s_vps_tp with(n_steps, 1000, arithmetic), without(n_steps, 1000, arithmetic);
        for (int other = 3; other < n_steps; other += 20) {
            scan_slice(with, n_steps, other, path);
            scan_slice(without, n_steps, other, path);
        }
        ASSERT_TRUE(store_equality::stores_equal(with, without));
        scan_slice(with, n_steps, slice, path);
        scan_sharing_tp plain;
        plain.anchor_rows = false;
        scan_slice(without, n_steps, slice, path, plain);
        EXPECT_TRUE(store_equality::stores_equal(without, with))
            << "slice " << slice << ", " << simd_path_name(path) << ", " << arithmetic_name(arithmetic);
    }
}

INSTANTIATE_TEST_SUITE_P(
    paths, with_and_without,
    ::testing::Combine(all_simd_paths,
                       ::testing::Values(arithmetic_tp::specified, arithmetic_tp::accurate)),
    [](const ::testing::TestParamInfo<case_tp>& info) {
        return std::string(simd_path_name(std::get<0>(info.param))) + "_"
               + arithmetic_name(std::get<1>(info.param));
    });

}  // namespace
