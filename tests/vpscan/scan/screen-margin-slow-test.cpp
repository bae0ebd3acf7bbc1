// The screen's margins on whole slices of the real grid (100 steps), the
// exact s of each offer from the same functions the records use.
#include "tests/vpscan/scan/screen-margins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

namespace {

using namespace scan;

// The parameters are the slice, i.e. the index a, and the arithmetic its grid is built in.
class real_grid_margins : public ::testing::TestWithParam<std::tuple<int, model::arithmetic_tp>> {};

TEST_P(real_grid_margins, every_group_of_the_slice)
{
    const int a = std::get<0>(GetParam());
    const model::arithmetic_tp arithmetic = std::get<1>(GetParam());
    // The highest index of the 100-step grid, so the loops run to n inclusive. A slice has 99
    // values of b, 100 rows each and 200 groups a row (100 beta_1, equal-gamma and crossed):
    // 1,980,000 groups.
    const int n = 99;
    const grid_tp grid(n, arithmetic);
    screen_margins::findings_tp findings;
    for (int b = 0; b <= n; ++b) {
        if (b == a)
            continue;
        const pair_tables_tp tables = pair_tables(grid, a, b);
        for (int beta_0 = 0; beta_0 <= n; ++beta_0) {
            const branch_tp& b0 = tables.branch_0[static_cast<std::size_t>(beta_0)];
            // Works out s from the branch tables instead of constructing a record for each offer.
            // A crossed offer reads the second branch at the mirrored gamma index: g = 30 pairs
            // with 69.
            const auto exact_s = [&](int beta_1, int g, bool is_crossed) {
                const branch_tp& b1 =
                    (is_crossed ? tables.crossed : tables.equal_gamma)[static_cast<std::size_t>(beta_1)];
                return s_of(grid, b0, b0.Q(grid, g), b1, b1.Q(grid, is_crossed ? n - g : g));
            };
            screen_margins::check_row(grid, a, b, tables, beta_0, best_simd_path(), exact_s,
                                      findings);
        }
    }
    // Judged once, after all rows: findings gathers the largest errors and the failure count of
    // the whole slice.
    EXPECT_TRUE(screen_margins::within_margins(findings)) << "slice " << a;
    std::printf("slice %d, %ld groups: largest bound excess %.3g, Q error %.3g, s error %.3g\n", a,
                findings.groups, findings.bound_excess, findings.Q_error, findings.s_error);
}

// The zero-amplitude rules (slices 0 and 99) and one inner slice.
INSTANTIATE_TEST_SUITE_P(
    step_100, real_grid_margins,
    ::testing::Combine(::testing::Values(0, 37, 99),
                       ::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate)));

}  // namespace
