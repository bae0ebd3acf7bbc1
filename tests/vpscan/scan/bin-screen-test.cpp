// The screen's approximate bins near bin edges, and its vector paths against
// one another.
#include "vpscan/scan/bin-screen.h"
#include "vpscan/scan/branch-tables.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/scan/shared-kept.h"
#include "tests/support/simd-paths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace scan;

constexpr int n_bins = 1000;

// A row whose only group has s bound `bound` (no Q) and vp `vp`, screened
// with every bin keeping `other_s` but `bin`, which keeps `bin_s`.
struct edge_screen_tp {
    min_s_vps_tp store{100, n_bins};
    screen_tp screen;
    screen_columns_tp columns;

    edge_screen_tp(simd_path_tp path, int bin, double bin_s, double other_s)
        : screen{store.kept_s(), path}
    {
        for (int k = 0; k < n_bins; ++k)
            screen.set_kept(k, k == bin ? bin_s : other_s);
        const branch_table_tp branch_1{branch_tp{1, 1, 0, 0, 0, 0, false, {0, 0, 0}, 0}};
        columns.fill(branch_1, branch_1, screen.scale());
    }

    bool second_stage(double vp, double bound) const
    {
        return screen.may_improve_at(screen.scaled(vp), bound);
    }

    bool first_stage(double vp, double bound) const
    {
        const branch_tp b0{1, 1, 0, 0, bound - model::one_third, bound - model::one_third, false, {0, 0, 0}, vp};
        std::vector<std::int32_t> flags(columns.lanes().size);
        screen.flag_lanes(columns, b0, flags.data());
        return flags[0] == 3;
    }
};

struct edge_case_tp {
    const char* where;
    int k;          // the edge between bins k and k + 1
    double offset;  // from the edge's double, in vp; see ulps
    int ulps;       // from the edge's double, in units in the last place
};

double vp_of(const edge_case_tp& c)
{
    double vp = (c.k + 0.5) / (n_bins - 1) + c.offset;
    for (int i = 0; i < std::abs(c.ulps); ++i)
        vp = std::nextafter(vp, c.ulps > 0 ? 1.0 : -1.0);
    return vp;
}

const edge_case_tp edge_cases[] = {
    {"at the edge", 0, 0, 0},       {"one ulp below", 0, 0, -1},   {"one ulp above", 0, 0, 1},
    {"three ulps below", 1, 0, -3}, {"three ulps above", 1, 0, 3}, {"1e-12 below", 41, -1e-12, 0},
    {"1e-12 above", 41, 1e-12, 0},  {"1e-9 below", 82, -1e-9, 0},  {"1e-9 above", 82, 1e-9, 0},
    {"one ulp below", 500, 0, -1},  {"one ulp above", 998, 0, 1},  {"1e-12 below", 998, -1e-12, 0},
};

class bin_edges : public ::testing::TestWithParam<simd_path_tp> {};

// The bin that holds the group keeps an s above its bound, all others keep
// less: wherever within its stated error the approximate vp puts the group,
// the screen must pass it. The second stage sees the sum of two approximate
// shares, within screen_vp_error of the record's vp; the first stage sees
// that sum in float, within 2.5e-7.
TEST_P(bin_edges, the_exact_bin_is_never_missed)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    for (const edge_case_tp& c : edge_cases) {
        const double vp = vp_of(c);
        const int bin = *edge_screen_tp(path, 0, 0, 0).store.bin_index(vp);
        const edge_screen_tp s(path, bin, 0.5, 0.1);
        for (double error : {-screen_vp_error, 0.0, screen_vp_error})
            EXPECT_TRUE(s.second_stage(vp + error, 0.3))
                << c.where << " edge " << c.k << ", bin " << bin << ", vp off by " << error;
        for (double error : {-2.5e-7, 0.0, 2.5e-7})
            EXPECT_TRUE(s.first_stage(vp + error, 0.3))
                << c.where << " edge " << c.k << ", bin " << bin << ", vp off by " << error;
    }
}

// The other way round: the group's own bin keeps less than its bound. Inside
// a bin both stages drop it; within their margins of an edge the neighbour's
// larger kept s decides, and they pass it.
TEST_P(bin_edges, the_neighbour_decides_only_near_an_edge)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    const int k = 41;
    const double edge = (k + 0.5) / (n_bins - 1);
    const edge_screen_tp neighbour_high(path, k + 1, 0.5, 0.1);
    EXPECT_TRUE(neighbour_high.second_stage(edge - 1e-12, 0.3));
    EXPECT_TRUE(neighbour_high.first_stage(edge - 1e-12, 0.3));
    EXPECT_TRUE(neighbour_high.first_stage(edge - 0.5e-3 / (n_bins - 1), 0.3));
    // A tenth of a bin from the edge is outside both margins.
    const double inside = edge - 0.1 / (n_bins - 1);
    EXPECT_FALSE(neighbour_high.second_stage(inside, 0.3));
    EXPECT_FALSE(neighbour_high.first_stage(inside, 0.3));
    // Without the neighbour's high s nothing passes, even at the edge.
    const edge_screen_tp all_low(path, k, 0.1, 0.1);
    EXPECT_FALSE(all_low.second_stage(edge - 1e-12, 0.3));
    EXPECT_FALSE(all_low.first_stage(edge - 1e-12, 0.3));
}

// The first stage's bound: just below a kept s it passes, clearly above it
// not; an empty bin takes everything.
TEST_P(bin_edges, bound_against_kept_s)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    const double mid = 20.0 / (n_bins - 1);
    const edge_screen_tp s(path, 20, 0.25, 0.1);
    EXPECT_TRUE(s.first_stage(mid, 0.25 - 1e-3));
    EXPECT_TRUE(s.first_stage(mid, 0.25));  // within the margin
    EXPECT_FALSE(s.first_stage(mid, 0.25 + 1e-3));
    const edge_screen_tp empty(path, 20, std::numeric_limits<double>::infinity(), 0.1);
    EXPECT_TRUE(empty.first_stage(mid, 1e30));
    EXPECT_TRUE(empty.second_stage(mid, 1e30));
}

// The anchor slack of a group with bound 0.3 just above the low edge of bin
// 40 (x = 40.05), which keeps 0.1: with the bins below keeping 0.2 and those
// above empty, or the other way round, a window without drift reads only
// the group's own bin, one that may reach an empty bin gives -inf, and one
// that reaches non-empty bins alone reads their 0.2. A drift from -0.02 to
// 0.9 keeps the group in bin 40 but takes windows two bins wide: of the two
// read, one from bin 40 up and one down to it, the lesser counts, so the
// empty side never gives -inf.
TEST_P(bin_edges, the_anchor_slack_reads_the_bins_its_window_reaches)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    const int k = 40;
    const double vp = (k - 0.45) / (n_bins - 1);
    const double infinity = std::numeric_limits<double>::infinity();
    struct case_tp {
        const char* what;
        double d_lo, d_hi;
        double below_empty;  // slack with the bins below empty, those above 0.2
        double above_empty;  // and the other way round
    };
    const double own = 6 * (0.3 - lane_margin - 0.1), neighbours = 6 * (0.3 - lane_margin - 0.2);
    const case_tp cases[] = {
        {"no drift", 0, 0, own, own},
        {"up to 0.9 bins", -0.02, 0.9, neighbours, neighbours},
        {"two bins down", -2.0, 0, -infinity, neighbours},
        {"two bins up", 0, 2.0, neighbours, -infinity},
    };
    for (const bool below_empty : {true, false}) {
        edge_screen_tp s(path, k, 0.1, 0.2);
        for (int other = 0; other < n_bins; ++other)
            if (below_empty ? other < k : other > k)
                s.screen.set_kept(other, infinity);
        const branch_tp b0{1, 1, 0, 0, 0.3 - model::one_third, 0.3 - model::one_third, false, {0, 0, 0}, vp};
        for (const case_tp& c : cases) {
            const std::optional<screen_tp::window_tp> window = s.screen.window_for(c.d_lo, c.d_hi);
            ASSERT_TRUE(window);
            float slack = 0;
            s.screen.block_slack(s.columns, b0, *window, 0, 1, &slack);
            const double expected = below_empty ? c.below_empty : c.above_empty;
            if (std::isinf(expected)) {
                EXPECT_EQ(slack, expected) << c.what << (below_empty ? ", below" : ", above") << " empty";
            } else {
                EXPECT_NEAR(slack, expected, 1e-5) << c.what << (below_empty ? ", below" : ", above")
                                                   << " empty";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(paths, bin_edges, all_simd_paths, simd_path_test_name);

// A screen per supported path over one real kept table (plain first), and
// the amplitude pairs that the path comparisons scan on a 100-step grid.
struct path_screens_tp {
    min_s_vps_tp store;
    grid_tp grid{99};
    std::vector<screen_tp> screens;

    explicit path_screens_tp(int bins = n_bins, int store_steps = 20) : store{store_steps, bins}
    {
        for (int i_a_0 = 0; i_a_0 < store_steps; i_a_0 += 3)
            store.sample_slice(i_a_0);
        for (simd_path_tp path : {simd_path_tp::plain, simd_path_tp::avx2, simd_path_tp::avx512})
            if (simd_path_supported(path))
                screens.emplace_back(store.kept_s(), path);
    }

    // visit(a, b, tables, columns) for each pair.
    template <typename visit_tp>
    void for_each_pair(visit_tp visit) const
    {
        for (int a : {3, 50, 98})
            for (int b : {0, 7, 51, 99}) {
                const pair_tables_tp tables = pair_tables(grid, a, b);
                screen_columns_tp columns;
                columns.fill(tables.equal_gamma, tables.crossed, screens[0].scale());
                visit(a, b, tables, columns);
            }
    }
};

// The paths compute the same float operations in the same order, so they
// flag the same lanes, row by row, on real tables and a real kept table;
// with 1000 bins most blocks read one kept s for all their lanes, with
// 12 000 many read it lane by lane.
class lane_paths : public ::testing::TestWithParam<int> {};

TEST_P(lane_paths, flag_the_same_lanes)
{
    const path_screens_tp paths(GetParam(), GetParam() == n_bins ? 20 : 100);
    long flagged = 0;
    paths.for_each_pair([&](int a, int b, const pair_tables_tp& tables,
                            const screen_columns_tp& columns) {
        for (const branch_tp& b0 : tables.branch_0) {
            std::vector<std::int32_t> reference(columns.lanes().size), flags(reference.size());
            flagged += paths.screens[0].flag_lanes(columns, b0, reference.data());
            for (std::size_t p = 1; p < paths.screens.size(); ++p) {
                paths.screens[p].flag_lanes(columns, b0, flags.data());
                ASSERT_EQ(flags, reference) << "path " << p << ", a " << a << ", b " << b;
            }
        }
    });
    // The comparison means something only if some lanes pass and most do not.
    EXPECT_GT(flagged, 0);
    EXPECT_LT(flagged, 3 * 4 * 100 * 100 / 2);
}

INSTANTIATE_TEST_SUITE_P(bins, lane_paths, ::testing::Values(n_bins, 12000));

// The anchor slack likewise, in windows from no drift to a hundred bins,
// one-sided and two-sided; with 1000 bins a block's lanes mostly share a bin
// (and one read of the kept s), with 12 000 many spread over several, which
// a store of a finer grid fills.
class anchor_slack_paths : public ::testing::TestWithParam<int> {};

TEST_P(anchor_slack_paths, give_the_same_anchor_slack)
{
    const path_screens_tp paths(GetParam(), GetParam() == n_bins ? 20 : 100);
    long finite = 0, compared = 0, spread = 0;
    paths.for_each_pair([&](int a, int b, const pair_tables_tp& tables,
                            const screen_columns_tp& columns) {
        const screen_lanes_tp lanes = columns.lanes();
        const std::size_t n_blocks = lanes.size / screen_lane_block;
        for (std::size_t block = 0; block < n_blocks; ++block)
            spread += lanes.block_x_most[block] - lanes.block_x_least[block] >= 1;
        for (const auto& [d_lo, d_hi] : {std::pair{0.0, 0.0}, std::pair{-0.6, 0.0}, std::pair{0.0, 3.0},
                                         std::pair{-20.0, 9.0}, std::pair{-50.0, 50.0}}) {
            const std::optional<screen_tp::window_tp> window = paths.screens[0].window_for(d_lo, d_hi);
            ASSERT_TRUE(window) << d_lo << " ... " << d_hi;
            for (std::size_t row = 0; row < tables.branch_0.size(); row += 7) {
                const branch_tp& b0 = tables.branch_0[row];
                std::vector<float> reference(n_blocks), slack(n_blocks);
                paths.screens[0].block_slack(columns, b0, *window, 0, n_blocks, reference.data());
                finite += std::count_if(reference.begin(), reference.end(),
                                        [](float f) { return std::isfinite(f); });
                compared += static_cast<long>(n_blocks);
                for (std::size_t p = 1; p < paths.screens.size(); ++p) {
                    paths.screens[p].block_slack(columns, b0, *window, 0, n_blocks, slack.data());
                    ASSERT_EQ(slack, reference) << "path " << p << ", a " << a << ", b " << b
                                                << ", drift " << d_lo << " ... " << d_hi;
                }
            }
        }
    });
    // Mostly finite slack: the comparison is of numbers, not of infinities.
    EXPECT_GT(finite, compared / 2);
    // Blocks that read the kept s lane by lane: some with 12 000 bins.
    if (GetParam() > n_bins) {
        EXPECT_GT(spread, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(bins, anchor_slack_paths, ::testing::Values(n_bins, 12000));

// The padding lanes past beta_1 = n never pass, against kept s and against
// empty bins alike: the count returned is that of the real lanes flagged.
TEST(simd_paths, padding_never_passes)
{
    const int n = 20;  // 21 lanes in two blocks of 16
    const grid_tp grid(n);
    min_s_vps_tp filled(n + 1, n_bins);
    for (int i_a_0 = 0; i_a_0 < n + 1; i_a_0 += 4)
        filled.sample_slice(i_a_0);
    const min_s_vps_tp empty(n + 1, n_bins);
    for (simd_path_tp path : {simd_path_tp::plain, simd_path_tp::avx2, simd_path_tp::avx512}) {
        if (!simd_path_supported(path))
            continue;
        for (const min_s_vps_tp* store : {&empty, static_cast<const min_s_vps_tp*>(&filled)}) {
            const screen_tp screen(store->kept_s(), path);
            const pair_tables_tp tables = pair_tables(grid, 3, 11);
            screen_columns_tp columns;
            columns.fill(tables.equal_gamma, tables.crossed, screen.scale());
            ASSERT_EQ(columns.lanes().size, 32u);
            for (const branch_tp& b0 : tables.branch_0) {
                std::vector<std::int32_t> flags(columns.lanes().size, -1);
                const std::int32_t count = screen.flag_lanes(columns, b0, flags.data());
                const auto real = std::count_if(flags.begin(), flags.begin() + n + 1,
                                                [](std::int32_t f) { return f != 0; });
                EXPECT_EQ(count, real) << simd_path_name(path);
                for (std::size_t j = n + 1; j < flags.size(); ++j)
                    EXPECT_EQ(flags[j], 0) << "padding lane " << j << ", " << simd_path_name(path);
                if (store == &empty) {
                    EXPECT_EQ(count, n + 1) << "every real lane passes against empty bins";
                }
                std::vector<float> slack(2);
                screen.block_slack(columns, b0, slack.data());
                EXPECT_FALSE(std::isnan(slack[1])) << simd_path_name(path);
            }
        }
    }
}

// The screen takes another participant's s as the next double above it,
// exactly std::nextafter's, and, after a first look at every bin, sees each
// later improvement in whichever chunk of bins it falls, its own included.
TEST(shared_kept, adopted_as_the_next_double_above_in_every_chunk)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double values[] = {0.25,  -0.25, 0.0,   -0.0, tiny, -tiny,
                             1e-300, -5.59e-5, 4.25e-6, -std::numeric_limits<double>::max()};
    min_s_vps_tp store{20, n_bins};
    screen_tp screen{store.kept_s(), simd_path_tp::plain};
    shared_kept_tp shared(n_bins);
    shared.offer(500, 1.0);
    screen.adopt(shared);
    EXPECT_EQ(screen.kept(500), std::nextafter(1.0, 2.0));
    EXPECT_EQ(screen.kept(7), std::numeric_limits<double>::infinity());
    // Later offers, one per value, spread over the chunks (and the last bin).
    std::vector<int> bins;
    for (std::size_t i = 0; i < std::size(values); ++i)
        bins.push_back(static_cast<int>((i * 97 + 3) % n_bins));
    bins.back() = n_bins - 1;
    for (std::size_t i = 0; i < bins.size(); ++i)
        shared.offer(bins[i], values[i]);
    screen.adopt(shared);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double expected = std::nextafter(values[i], std::numeric_limits<double>::infinity());
        const double got = screen.kept(bins[i]);
        EXPECT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
            << "s " << values[i] << " in bin " << bins[i] << ": " << got;
    }
    // A bin whose own kept s lies lower keeps it.
    screen.set_kept(42, -1.0);
    shared.offer(42, 0.5);
    screen.adopt(shared);
    EXPECT_EQ(screen.kept(42), -1.0);
}

// The anchor windows' tables after kept s set, raised, lowered and adopted
// at random: every entry is the largest kept s of its window's bins, those
// that exist (-inf for none), rounded up to float. A stale entry (a change
// that did not reach it) or one that reads a bin too many or too few fails.
float least_float_at_or_above(double s)
{
    const float nearest = static_cast<float>(s);
    return nearest >= s ? nearest : std::nextafter(nearest, std::numeric_limits<float>::infinity());
}

TEST(anchor_windows, each_entry_holds_the_largest_kept_s_of_its_window)
{
    constexpr int bins = 300;
    min_s_vps_tp store{20, bins};
    screen_tp screen{store.kept_s(), simd_path_tp::plain};
    shared_kept_tp shared(bins);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> bin_of(0, bins - 1), kind_of(0, 9);
    std::uniform_real_distribution<double> s_of(-0.01, 0.4);
    const auto check = [&](int step) {
        for (int level = 0; level < screen_tp::n_window_levels; ++level) {
            const int span = screen_tp::window_span(level);
            for (int j = -1; j <= bins; ++j) {
                double largest = -std::numeric_limits<double>::infinity();
                for (int k = std::max(j, 0); k <= std::min(j + span - 1, bins - 1); ++k)
                    largest = std::max(largest, screen.kept(k));
                ASSERT_EQ(screen.window_kept_at(level, j), least_float_at_or_above(largest))
                    << "level " << level << ", entry " << j << ", step " << step;
            }
        }
    };
    check(0);  // every bin empty
    for (int step = 1; step <= 600; ++step) {
        const int kind = kind_of(random);
        const int k = kind == 9 ? (step % 2 ? 0 : bins - 1) : bin_of(random);
        const double s = s_of(random);
        if (kind < 4)
            screen.set_kept(k, s);  // may raise the bin's s
        else if (kind < 7)
            screen.lower_kept(k, s);
        else {
            shared.offer(k, s);
            shared.offer(bin_of(random), s_of(random));
            screen.adopt(shared);
        }
        if (step % 10 == 0)
            check(step);
    }
}


}  // namespace
