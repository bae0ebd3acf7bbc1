// Claims just above the least s, where an unsound search would still
// certify: U raised 2 and 3 EPS above the refined s (itself within about
// 1e-15 of the least s of these bins) in bins across the frontier (the
// corner at vp = 0, the bifurcation, the middle), each
// refuted or left out of its boxes, never certified, and its bound never
// above the least s. A search whose Lagrangian takes v_top inside the box's
// vp range, or that drops the strip theta_a + theta_b > pi/2 - 0.02 of the
// fundamental region (where every optimum lies), certifies some of them.
#include "vpscan/certify/certify-rows.h"

#include "tests/vpscan/fixed-grid-rows.h"

#include <gtest/gtest.h>

namespace {

certify::certificate_tp certificate_of(std::size_t k, double s_upper, double epsilon, std::int64_t boxes)
{
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), fixed_grid::n_bins, 1);
    certify::bin_claim_tp claim = certify::claim_of(*fixed_grid::refined_rows()[k], range, epsilon);
    claim.s_upper = s_upper;
    certify::budget_tp budget;
    budget.box_limit = boxes;
    return certify::certify_bin(claim, budget);
}

TEST(false_claims, just_above_the_least_s_are_never_certified)
{
    constexpr double epsilon = 1e-8;
    for (const std::size_t k : {0, 40}) {
        const double U = fixed_grid::refined_rows()[k]->s;
        const certify::certificate_tp true_claim = certificate_of(k, U, epsilon, 0);
        ASSERT_EQ(true_claim.outcome, certify::outcome_tp::certified) << "bin " << k;
        // Within half as many boxes again as the true claim needs (what an
        // unsound search would certify them in).
        for (const double above : {2.0, 3.0}) {
            const certify::certificate_tp c =
                certificate_of(k, U + above * epsilon, epsilon, true_claim.boxes + true_claim.boxes / 2);
            EXPECT_NE(c.outcome, certify::outcome_tp::certified) << "bin " << k << ", " << above << " EPS above";
            EXPECT_LE(c.s_lower, U) << "bin " << k << ", " << above << " EPS above";
        }
    }
}

// The top bin, whose claim is s* >= 0 (the equal-index family's s = 0 is
// in it): a claim 3 EPS above 0 is never certified, though the cancelled
// form of s* encloses s* to within far less than EPS near its zeros.
TEST(false_claims, above_zero_in_the_top_bin_is_never_certified)
{
    constexpr double epsilon = 1e-8;
    std::size_t top = 0;  // the last occupied bin, which holds 1/12
    for (std::size_t k = 0; k < fixed_grid::refined_rows().size(); ++k)
        if (fixed_grid::refined_rows()[k])
            top = k;
    ASSERT_TRUE(certify::claim_of(*fixed_grid::refined_rows()[top],
                                  frontier::bin_range(static_cast<std::int32_t>(top), fixed_grid::n_bins, 1), epsilon)
                    .nonnegative);
    const certify::certificate_tp c = certificate_of(top, 3 * epsilon, epsilon, 200000);
    EXPECT_NE(c.outcome, certify::outcome_tp::certified);
    EXPECT_LE(c.s_lower, 0.0);
}

}  // namespace
