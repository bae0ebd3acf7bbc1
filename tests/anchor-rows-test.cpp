// The scan's anchor rows: the largest change of a group's bound between two
// rows (bound_change) against the bounds themselves, and stores scanned with
// and without anchor rows, which must be the same bit for bit. The anchor
// slack itself is checked against every group's exact least s in
// screen-margin-test.
#include "bin-screen.h"
#include "branch-tables.h"
#include "fast-scan.h"
#include "min-s-vps.h"
#include "simd-paths.h"
#include "store-equality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

// The first stage's bin of a lane at an anchor row, as its loops place it:
// x_0 and the lane's scaled share rounded to float and added in float.
int lane_bin(const screen_tp& screen, const branch_tp& anchor, const branch_tp& b1, int n_bins)
{
    const float x_0 = static_cast<float>(anchor.vp_share_mb * screen.scale() + 1.5);
    float x1 = x_0 + static_cast<float>(b1.vp_share_mb * screen.scale());
    x1 = std::clamp(x1, 0.0f, static_cast<float>(n_bins + 1));
    return static_cast<int>(x1) - 1;
}

// Every pair up to 16 steps, every anchor row and every row, in the
// narrowest window whose reach its drift allows: the exact bins of both
// groups of every lane are within w of the lane's bin at the anchor, so the
// window's kept s covers them. With many bins the drifts reach every window,
// and groups come within 0.26 bins of a window's edge: a reach that let the
// drift exceed the window by a quarter bin would fail here.
TEST(anchor_rows, a_window_holds_the_bin_of_every_row_its_drift_allows)
{
    long checked = 0;
    double closest = std::numeric_limits<double>::infinity();
    for (const int n_bins : {1000, 12000, 1000000}) {
        for (int n_steps = 2; n_steps <= 16; ++n_steps) {
            const int n = n_steps - 1;
            const grid_tp grid(n, arithmetic_tp::accurate);
            const min_s_vps_tp store(n_steps, n_bins);
            const screen_tp screen(store, simd_path_tp::plain);
            for (int a = 0; a <= n; ++a)
                for (int b = 0; b <= n; ++b) {
                    if (a == b)
                        continue;
                    const pair_tables_tp t = pair_tables(grid, a, b);
                    for (int anchor = 0; anchor <= n; ++anchor)
                        for (int level = 0; level < screen_tp::n_window_levels; ++level) {
                            const branch_tp& f = t.branch_0[static_cast<std::size_t>(anchor)];
                            const int w = screen_tp::window_bins(level);
                            for (int row = 0; row <= n; ++row) {
                                const branch_tp& g = t.branch_0[static_cast<std::size_t>(row)];
                                const double drift = std::fabs(g.vp_share_mb - f.vp_share_mb) * screen.scale();
                                // The narrowest window that allows the drift, as the scan takes.
                                if (!(drift < screen.window_reach(level))
                                    || (level > 0 && drift < screen.window_reach(level - 1)))
                                    continue;
                                for (int beta_1 = 0; beta_1 <= n; ++beta_1) {
                                    const branch_tp& e = t.equal_gamma[static_cast<std::size_t>(beta_1)];
                                    const branch_tp& c = t.crossed[static_cast<std::size_t>(beta_1)];
                                    const int k = lane_bin(screen, f, e, n_bins);
                                    for (const branch_tp* b1 : {&e, &c}) {
                                        const double vp = vp_of(grid, g, *b1);
                                        const std::optional<std::int32_t> exact = store.bin_index(vp);
                                        if (!exact)
                                            continue;
                                        ++checked;
                                        // How near the group came to leaving the window, in bins.
                                        const double x = vp * screen.scale() + 0.5;
                                        closest = std::min({closest, x - (k - w), (k + w + 1) - x});
                                        ASSERT_LE(std::abs(*exact - k), w)
                                            << "pair (" << a << ", " << b << "), anchor " << anchor << ", row "
                                            << row << ", beta_1 " << beta_1 << ", window " << w << ", "
                                            << n_bins << " bins, " << n_steps << " steps";
                                    }
                                }
                            }
                        }
                }
        }
    }
    // The drifts come close to the windows' edges: the reach is not far too small.
    EXPECT_LT(closest, 0.3);
    std::printf("%ld groups in their windows, nearest %.3f bins from a window's edge\n", checked,
                closest);
}

using case_tp = std::tuple<simd_path_tp, arithmetic_tp>;
class with_and_without : public ::testing::TestWithParam<case_tp> {};

// Slices of the 200-step grid on a store that earlier slices have filled
// (an empty one covers nothing), with and without anchor rows; with 12 000
// bins a tile's vp drifts over several bins, and the wider windows decide.
TEST_P(with_and_without, slices_of_a_200_step_grid)
{
    const simd_path_tp path = std::get<0>(GetParam());
    const arithmetic_tp arithmetic = std::get<1>(GetParam());
    SKIP_UNLESS_SUPPORTED(path);
    const int n_steps = 200;
    const std::pair<int, std::vector<int>> cases[] = {{1000, {0, 1, 57, 130, 198, 199}},
                                                      {12000, {0, 101, 199}}};
    for (const auto& [n_bins, slices] : cases) {
        for (const int slice : slices) {
            min_s_vps_tp with(n_steps, n_bins, arithmetic), without(n_steps, n_bins, arithmetic);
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
                << "slice " << slice << ", " << n_bins << " bins, " << simd_path_name(path) << ", "
                << arithmetic_name(arithmetic);
        }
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
