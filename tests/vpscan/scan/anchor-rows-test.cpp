// The scan's anchor rows: the largest change of a group's bound between two
// rows (bound_change) against the bounds themselves, and stores scanned with
// and without anchor rows, which must be the same bit for bit. The anchor
// slack itself is checked against every group's exact least s in
// screen-margin-test.
#include "vpscan/scan/bin-screen.h"
#include "vpscan/scan/branch-tables.h"
#include "vpscan/scan/fast-scan.h"
#include "vpscan/min-s-vps.h"
#include "tests/support/simd-paths.h"
#include "tests/vpscan/store-equality.h"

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

using namespace scan;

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
    for (const model::arithmetic_tp arithmetic : {model::arithmetic_tp::compatible, model::arithmetic_tp::accurate}) {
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
        std::printf("%s: %ld checks, largest move %.3f of bound_change\n", model::arithmetic_name(arithmetic),
                    checked, largest_ratio);
    }
}

// The entries a ... b (bins a - 1 ... b - 1) that the slack loop reads for a
// lane at an anchor row, as it computes them: x_0 moved by the window's ends
// and rounded to float, plus the lesser and the greater of the lane's two
// scaled shares, clamped to the table.
struct lane_entries_tp {
    int a, b;
    float x_lo, x_hi;
};

lane_entries_tp lane_entries(const screen_tp& screen, const screen_tp::window_tp& window,
                             const branch_tp& anchor, const branch_tp& e, const branch_tp& c,
                             int n_bins)
{
    const double x_0 = anchor.vp_share_mb * screen.scale() + 1.5;
    const float x_e = static_cast<float>(e.vp_share_mb * screen.scale());
    const float x_c = static_cast<float>(c.vp_share_mb * screen.scale());
    const float x_lo = static_cast<float>(x_0 + window.lo) + std::min(x_e, x_c);
    const float x_hi = static_cast<float>(x_0 + window.hi) + std::max(x_e, x_c);
    const auto entry = [n_bins](float x) {
        return static_cast<int>(std::clamp(x, 0.0f, static_cast<float>(n_bins + 1)));
    };
    return {entry(x_lo), entry(x_hi), x_lo, x_hi};
}

// Every pair up to 16 steps, every anchor row and every row, with the window
// of a tile that holds both: the exact bins of both groups of every lane lie
// among the entries the slack reads for the lane at the anchor, unless those
// are too many for the window's span (then the slack is -inf). The windows'
// ends come within their margin of the groups' exact x (the rows at either
// end of the drift): with no margin some group falls outside.
TEST(anchor_rows, a_window_holds_the_bin_of_every_row_its_drift_allows)
{
    long checked = 0, too_wide = 0;
    double closest = std::numeric_limits<double>::infinity();
    for (const int n_bins : {1000, 12000, 1000000}) {
        for (int n_steps = 2; n_steps <= 16; ++n_steps) {
            const int n = n_steps - 1;
            const grid_tp grid(n, model::arithmetic_tp::accurate);
            const min_s_vps_tp store(n_steps, n_bins);
            const screen_tp screen(store.kept_s(), simd_path_tp::plain);
            for (int a = 0; a <= n; ++a)
                for (int b = 0; b <= n; ++b) {
                    if (a == b)
                        continue;
                    const pair_tables_tp t = pair_tables(grid, a, b);
                    for (int anchor = 0; anchor <= n; ++anchor)
                        for (int row = 0; row <= n; ++row) {
                            const branch_tp& f = t.branch_0[static_cast<std::size_t>(anchor)];
                            const branch_tp& g = t.branch_0[static_cast<std::size_t>(row)];
                            const double drift = (g.vp_share_mb - f.vp_share_mb) * screen.scale();
                            const std::optional<screen_tp::window_tp> window =
                                screen.window_for(std::min(drift, 0.0), std::max(drift, 0.0));
                            if (!window)
                                continue;
                            const int span = screen_tp::window_span(window->level);
                            for (int beta_1 = 0; beta_1 <= n; ++beta_1) {
                                const branch_tp& e = t.equal_gamma[static_cast<std::size_t>(beta_1)];
                                const branch_tp& c = t.crossed[static_cast<std::size_t>(beta_1)];
                                const lane_entries_tp lane = lane_entries(screen, *window, f, e, c, n_bins);
                                if (lane.b - lane.a >= 2 * span) {
                                    ++too_wide;
                                    continue;
                                }
                                for (const branch_tp* b1 : {&e, &c}) {
                                    const double vp = vp_of(grid, g, *b1);
                                    const std::optional<std::int32_t> exact = store.bin_index(vp);
                                    if (!exact)
                                        continue;
                                    ++checked;
                                    const double x1 = vp * screen.scale() + 1.5;
                                    closest = std::min({closest, x1 - lane.x_lo, lane.x_hi - x1});
                                    ASSERT_TRUE(lane.a <= *exact + 1 && *exact + 1 <= lane.b)
                                        << "pair (" << a << ", " << b << "), anchor " << anchor << ", row "
                                        << row << ", beta_1 " << beta_1 << ": bin " << *exact
                                        << " outside " << lane.a - 1 << " ... " << lane.b - 1 << ", "
                                        << n_bins << " bins, " << n_steps << " steps";
                                }
                            }
                        }
                }
        }
    }
    // The ends come close to the groups: the margin is not far too wide.
    EXPECT_LT(closest, 0.01);
    // A lane's two groups lie close together: nearly no lane is left out.
    EXPECT_LT(too_wide, checked / 1000);
    std::printf("%ld groups in their windows (%ld lanes too wide), nearest %.4f bins from an end\n",
                checked, too_wide, closest);
}

using case_tp = std::tuple<simd_path_tp, model::arithmetic_tp>;
class with_and_without : public ::testing::TestWithParam<case_tp> {};

// Slices of the 200-step grid on a store that earlier slices have filled
// (an empty one covers nothing), with and without anchor rows; with 12 000
// bins a tile's vp drifts over several bins, and the wider windows decide.
TEST_P(with_and_without, slices_of_a_200_step_grid)
{
    const simd_path_tp path = std::get<0>(GetParam());
    const model::arithmetic_tp arithmetic = std::get<1>(GetParam());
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
                << model::arithmetic_name(arithmetic);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    paths, with_and_without,
    ::testing::Combine(all_simd_paths,
                       ::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate)),
    [](const ::testing::TestParamInfo<case_tp>& info) {
        return std::string(simd_path_name(std::get<0>(info.param))) + "_"
               + model::arithmetic_name(std::get<1>(info.param));
    });

}  // namespace
