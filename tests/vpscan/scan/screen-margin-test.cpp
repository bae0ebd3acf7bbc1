// Every margin of the screen on every group of the grids up to 16 steps, the
// exact least s of each group taken from the records themselves.
#include "vpscan/s-vp.h"
#include "tests/vpscan/scan/screen-margins.h"
#include "tests/support/simd-paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

namespace {

using namespace scan;

class screen_margin
    : public ::testing::TestWithParam<std::tuple<simd_path_tp, model::arithmetic_tp>> {};

// In either arithmetic: the screen reads P_m and the vp shares rounded to
// double, while the records' s adds the arithmetic's own P_m.
TEST_P(screen_margin, every_group_up_to_16_steps)
{
    const simd_path_tp path = std::get<0>(GetParam());
    const model::arithmetic_tp arithmetic = std::get<1>(GetParam());
    SKIP_UNLESS_SUPPORTED(path);
    screen_margins::findings_tp findings;
    for (int n_steps = 2; n_steps <= 16; ++n_steps) {
        const int n = n_steps - 1;
        const grid_tp grid(n, arithmetic);
        for (int a = 0; a <= n; ++a)
            for (int b = 0; b <= n; ++b) {
                if (a == b)
                    continue;
                const pair_tables_tp tables = pair_tables(grid, a, b);
                for (int beta_0 = 0; beta_0 <= n; ++beta_0) {
                    const auto record_s = [&](int beta_1, int g, bool crossed) {
                        s_vp_tp r(a, b, beta_0, beta_1, g, crossed ? n - g : g, n);
                        if (arithmetic == model::arithmetic_tp::accurate)
                            refigure_accurately(r);
                        return r.s_mb;
                    };
                    screen_margins::check_row(grid, a, b, tables, beta_0, path, record_s,
                                              findings);
                }
            }
    }
    EXPECT_TRUE(screen_margins::within_margins(findings));
    std::printf("%ld groups: largest bound excess %.3g, Q error %.3g, s error %.3g, vp error "
                "%.3g, anchor slack excess %.3g\n",
                findings.groups, findings.bound_excess, findings.Q_error, findings.s_error,
                findings.vp_error, findings.slack_excess);
}

INSTANTIATE_TEST_SUITE_P(
    paths, screen_margin,
    ::testing::Combine(all_simd_paths,
                       ::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate)),
    [](const ::testing::TestParamInfo<std::tuple<simd_path_tp, model::arithmetic_tp>>& info) {
        return std::string(simd_path_name(std::get<0>(info.param))) + "_"
               + model::arithmetic_name(std::get<1>(info.param));
    });

}  // namespace
