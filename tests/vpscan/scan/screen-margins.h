// Checks every margin of the screen on the groups of one beta_0 row: the
// double bound without its margin never lies above a group's exact least s
// by more than its stated rounding error; the single-precision stage and the
// double stage both pass a group whose bin keeps just above its exact least s
// (so that only their margins can make them drop it); the approximate Q and
// s lie within their stated errors of the exact ones.
#pragma once

#include "vpscan/scan/bin-screen.h"
#include "vpscan/scan/branch-tables.h"
#include "vpscan/min-s-vps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace screen_margins {

using namespace scan;

// The largest excess of each quantity over all checked groups, and the failures.
struct findings_tp {
    double bound_excess = -std::numeric_limits<double>::infinity();
    double Q_error = 0;
    double s_error = 0;
    double vp_error = 0;  // the screen's vp against the record's
    // The largest anchor slack less the true one (never above 0).
    double slack_excess = -std::numeric_limits<double>::infinity();
    long groups = 0;
    int failures = 0;
    std::string report;

    void fail(const std::string& what)
    {
        if (++failures <= 5)
            report += what + "\n";
    }
};

inline std::string group_text(int a, int b, int beta_0, int beta_1, bool crossed, int n,
                              double exact_min, double value)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s group (i_a_0 %d, i_b_0 %d, i_beta_0 %d, i_beta_1 %d, i_max %d): exact least "
                  "s %a, checked value %a",
                  crossed ? "crossed" : "equal-gamma", a, b, beta_0, beta_1, n, exact_min, value);
    return text;
}

// tables: pair_tables(grid, a, b); exact_s(beta_1, gamma_0, crossed): the
// exact s of that offer of the row.
template <typename exact_s_tp>
void check_row(const grid_tp& grid, int a, int b, const pair_tables_tp& tables, int beta_0,
               simd_path_tp path, exact_s_tp&& exact_s, findings_tp& findings)
{
    const int n = grid.n_mb;
    const branch_table_tp& equal = tables.equal_gamma;
    const branch_table_tp& crossed = tables.crossed;
    const branch_tp& b0 = tables.branch_0[static_cast<std::size_t>(beta_0)];
    // One bin: every group's kept s is the one set here.
    const min_s_vps_tp one_bin(n + 1, 1);
    screen_tp screen(one_bin.kept_s(), path);
    screen_columns_tp columns;
    columns.fill(equal, crossed, screen.scale());
    std::vector<std::int32_t> flags(columns.lanes().size);

    std::vector<long double> Q_0_exact(n + 1), Q_1_exact(n + 1);
    std::vector<double> Q_0(n + 1), Q_1(n + 1), approx_s(n + 1);
    // The exact least s of both groups of each lane, for the anchor slack.
    std::vector<double> lane_min(n + 1, std::numeric_limits<double>::infinity());
    Q_exact_row(grid, b0, Q_0_exact.data());
    Q_approx_row(grid, b0, Q_0.data());
    for (int beta_1 = 0; beta_1 <= n; ++beta_1)
        for (const bool is_crossed : {false, true}) {
            const branch_tp& b1 = (is_crossed ? crossed : equal)[static_cast<std::size_t>(beta_1)];
            Q_exact_row(grid, b1, Q_1_exact.data());
            Q_approx_row(grid, b1, Q_1.data());
            approx_s_row(grid, b0.P_mb, Q_0.data(), b1, is_crossed, approx_s.data());
            double exact_min = std::numeric_limits<double>::infinity();
            for (int g = 0; g <= n; ++g) {
                findings.Q_error = std::max({findings.Q_error,
                                             std::fabs(static_cast<double>(Q_0[g] - Q_0_exact[g])),
                                             std::fabs(static_cast<double>(Q_1[g] - Q_1_exact[g]))});
                if (is_crossed && 2 * g == n)
                    continue;
                const double s = exact_s(beta_1, g, is_crossed);
                exact_min = std::min(exact_min, s);
                findings.s_error = std::max(findings.s_error, std::fabs(approx_s[g] - s));
            }
            ++findings.groups;
            const double vp_error =
                std::fabs(b0.vp_share_mb + b1.vp_share_mb - vp_of(grid, b0, b1));
            findings.vp_error = std::max(findings.vp_error, vp_error);
            if (!(vp_error <= screen_vp_error))
                findings.fail("screen's vp too far from the record's (checked value: the distance): "
                              + group_text(a, b, beta_0, beta_1, is_crossed, n, exact_min, vp_error));
            lane_min[static_cast<std::size_t>(beta_1)] =
                std::min(lane_min[static_cast<std::size_t>(beta_1)], exact_min);
            const Q_shape_tp q = is_crossed ? sum_mirrored_w(b0.shape_mb, b1.shape_mb)
                                            : sum_same_w(b0.shape_mb, b1.shape_mb);
            const double Q_max = max_on_unit_interval(q);
            const double bound = s_bound_without_margin(b0.P_mb, b1.P_mb, Q_max);
            findings.bound_excess = std::max(findings.bound_excess, bound - exact_min);
            if (bound - exact_min > bound_rounding_error)
                findings.fail("bound without margin too high: "
                              + group_text(a, b, beta_0, beta_1, is_crossed, n, exact_min, bound));

            // The bin keeps the least s above the group's: both stages must pass it.
            screen.set_kept(0, std::nextafter(exact_min, std::numeric_limits<double>::infinity()));
            const double x = screen.scaled(b0.vp_share_mb + b1.vp_share_mb);
            if (!screen.may_improve_at(x, s_lower_bound(b0.P_mb, b1.P_mb, Q_max)))
                findings.fail("double stage drops "
                              + group_text(a, b, beta_0, beta_1, is_crossed, n, exact_min, bound));
            screen.flag_lanes(columns, b0, flags.data());
            if (!(flags[static_cast<std::size_t>(beta_1)] & (is_crossed ? 2 : 1)))
                findings.fail("single-precision stage (" + std::string(simd_path_name(path))
                              + ") drops "
                              + group_text(a, b, beta_0, beta_1, is_crossed, n, exact_min, bound));
        }

    // The anchor slack: with the bin keeping just above the row's least s,
    // no block's slack may exceed its own least s less that kept s.
    const double row_min = *std::min_element(lane_min.begin(), lane_min.end());
    const double kept = std::nextafter(row_min, std::numeric_limits<double>::infinity());
    screen.set_kept(0, kept);
    std::vector<float> slack(columns.lanes().size / screen_lane_block);
    screen.block_slack(columns, b0, slack.data());
    for (std::size_t block = 0; block < slack.size(); ++block) {
        double least = std::numeric_limits<double>::infinity();
        for (std::size_t j = block * screen_lane_block;
             j < std::min<std::size_t>((block + 1) * screen_lane_block, lane_min.size()); ++j)
            least = std::min(least, lane_min[j]);
        const double excess = slack[block] / 6.0 - (least - kept);
        findings.slack_excess = std::max(findings.slack_excess, excess);
        if (excess > 0)
            findings.fail("anchor slack (" + std::string(simd_path_name(path)) + ") of block "
                          + std::to_string(block) + " above its groups' "
                          + group_text(a, b, beta_0, static_cast<int>(block * screen_lane_block),
                                       false, n, least, kept + slack[block] / 6.0));
    }
}

// The findings against the stated errors; the failures, if any, described.
inline ::testing::AssertionResult within_margins(const findings_tp& f)
{
    if (f.failures == 0 && f.Q_error <= Q_approx_error && f.s_error <= s_approx_error)
        return ::testing::AssertionSuccess();
    char text[256];
    std::snprintf(text, sizeof text,
                  "%d failures in %ld groups; largest Q error %a (stated %a), largest s error %a "
                  "(stated %a), largest bound excess %a (stated %a)\n",
                  f.failures, f.groups, f.Q_error, Q_approx_error, f.s_error, s_approx_error,
                  f.bound_excess, bound_rounding_error);
    return ::testing::AssertionFailure() << text << f.report;
}

}  // namespace screen_margins
