// Certificates of bins with known structure (the vp = 0 corner, the middle,
// the bifurcation near vp = 0.01546, the top bin where the surface
// flattens), tried against MPFR near each bin's optimum and at random; and
// claims that are false (an upper bound above the least s by 10 EPS) refuted.
#include "vpscan/app/saved-certificates.h"
#include "vpscan/certify/certify-rows.h"
#include "vpscan/model/reduced-problem.h"
#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"

#include "tests/vpscan/exact-reduced.h"
#include "tests/vpscan/mpfr-number.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

using frontier::row_tp;
using mpfr_number::number_tp;
using rows_tp = std::vector<std::optional<row_tp>>;

constexpr std::size_t n_bins = 1000;
constexpr double epsilon = 1e-4;

const rows_tp& refined_rows()
{
    static const rows_tp rows = [] {
        min_s_vps_tp store(100, static_cast<std::int32_t>(n_bins), model::arithmetic_tp::accurate);
        for (std::int32_t i = 0; i < 100; ++i)
            store.sample_slice(i);
        return frontier::refine(frontier::rows_of(store), 2);
    }();
    return rows;
}

constexpr std::int64_t ample = 40000000;

// Bin k's certificate of U = s_upper to EPS within a budget of `boxes`.
certify::certificate_tp certificate_to(std::size_t k, double s_upper, double eps, std::int64_t boxes = ample)
{
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), n_bins, 1);
    certify::bin_claim_tp claim = certify::claim_of(*refined_rows()[k], range, eps);
    claim.s_upper = s_upper;
    certify::budget_tp budget;
    budget.box_limit = boxes;
    return certify::certify_bin(claim, budget);
}

certify::certificate_tp certificate_of(std::size_t k, double s_upper, std::int64_t boxes)
{
    return certificate_to(k, s_upper, epsilon, boxes);
}

// The least exact s found at points of the bin: near the refined optimum
// (perturbations of 1e-1 to 1e-5 in every angle) and anywhere; with how
// many points fell into the bin.
struct search_tp {
    double least_s = INFINITY;
    int in_bin = 0;
};
search_tp least_s_found(std::size_t k)
{
    const row_tp& row = *refined_rows()[k];
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), n_bins, 1);
    const model::angles_tp at = model::angles_of(row.family, row.c);
    std::mt19937_64 random(k);
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> anywhere(0, model::right_angle);
    search_tp found;
    for (int i = 0; i < 6000; ++i) {
        number_tp u[4];
        const double scale = std::pow(10.0, -1.0 - static_cast<double>(i % 5));
        for (std::size_t j = 0; j < 4; ++j) {
            const double v = i % 6 == 5 ? anywhere(random) : at[j] + scale * normal(random);
            u[j] = number_tp(std::fmin(model::right_angle, std::fmax(0.0, v)));
        }
        const reduced_oracle::exact_reduced_tp e = reduced_oracle::exact_reduced(u);
        const long double vp = e.vp.value();
        if (vp < range.low || vp >= range.high)
            continue;
        ++found.in_bin;
        found.least_s = std::fmin(found.least_s, static_cast<double>(e.s.value()));
    }
    return found;
}

struct known_bin_tp {
    std::size_t k;
    const char* what;
};

class certified_bins : public testing::TestWithParam<known_bin_tp> {};

TEST_P(certified_bins, hold_against_points_of_the_bin_and_refute_a_false_claim)
{
    const std::size_t k = GetParam().k;
    ASSERT_TRUE(refined_rows()[k]) << "bin " << k << " is empty";
    const double U = refined_rows()[k]->s;
    const certify::certificate_tp c = certificate_of(k, U, ample);
    EXPECT_EQ(c.outcome, certify::outcome_tp::certified) << GetParam().what;
    EXPECT_LE(c.s_lower, U);
    EXPECT_GE(c.s_lower, U - epsilon);
    const search_tp found = least_s_found(k);
    EXPECT_GT(found.in_bin, 100) << "the search hardly met the bin";
    EXPECT_GE(found.least_s, c.s_lower) << GetParam().what << ": a point below the proven bound";
    // A claim 10 EPS above the least s is false: a point of the bin is below
    // U - EPS, and the search must find it rather than prove it.
    const certify::certificate_tp false_claim = certificate_of(k, U + 10 * epsilon, ample);
    EXPECT_EQ(false_claim.outcome, certify::outcome_tp::refuted) << GetParam().what;
    EXPECT_LE(false_claim.s_lower, U);
    // A claim 10 EPS below holds (it says less) and is proven.
    const certify::certificate_tp weaker = certificate_of(k, U - 10 * epsilon, ample);
    EXPECT_EQ(weaker.outcome, certify::outcome_tp::certified);
    EXPECT_GE(weaker.s_lower, U - 11 * epsilon);
}

INSTANTIATE_TEST_SUITE_P(known, certified_bins,
                         testing::Values(known_bin_tp{0, "the vp = 0 corner"}, known_bin_tp{15, "the bifurcation"},
                                         known_bin_tp{40, "the middle"}, known_bin_tp{70, "the concave end"}),
                         [](const testing::TestParamInfo<known_bin_tp>& info) {
                             return "bin_" + std::to_string(info.param.k);
                         });

// The top bin holds vp = 1/12, where s* vanishes on a surface of the
// angles and the enclosures converge slowly: in a short budget its proof
// ends out of boxes, with a finite bound at most the least s (0, the
// equal-index family's) and no refutation.
TEST(certified_bins, the_top_bin_out_of_boxes_keeps_a_true_bound)
{
    const std::size_t top = 83;
    ASSERT_TRUE(refined_rows()[top]);
    const certify::certificate_tp c = certificate_of(top, refined_rows()[top]->s, 300000);
    EXPECT_EQ(c.outcome, certify::outcome_tp::out_of_boxes);
    EXPECT_EQ(c.boxes, 300000);
    EXPECT_LE(c.s_lower, 0.0);
    EXPECT_TRUE(std::isfinite(c.s_lower));
}

// The budget counts boxes: a walk to EPS that needs N boxes is certified
// under the least limit whose share for the walk is N, and under more,
// alike to the bit. One box short, the walk is cut with one box open and the
// ladder's stage to EPS finishes the very same tree: the same bound. A cut
// proof is the same on every run, and one out of boxes has spent them all;
// the clock plays no part.
TEST(certified_bins, the_box_budget_gives_the_same_outcome_on_every_run)
{
    const std::size_t k = 0;
    const double U = refined_rows()[k]->s;
    const certify::certificate_tp free = certificate_of(k, U, 0);
    ASSERT_EQ(free.outcome, certify::outcome_tp::certified);
    const std::int64_t needed = free.boxes;
    std::int64_t least = needed;
    while (certify::boxes_to_epsilon(least) < needed)
        ++least;
    for (const std::int64_t limit : {least, 2 * least}) {
        const certify::certificate_tp exact = certificate_of(k, U, limit);
        EXPECT_EQ(exact.outcome, certify::outcome_tp::certified) << limit;
        EXPECT_EQ(exact.boxes, needed) << limit;
        EXPECT_EQ(exact.s_lower, free.s_lower) << limit;
    }
    const certify::certificate_tp short_by_one = certificate_of(k, U, least - 1);
    EXPECT_EQ(short_by_one.outcome, certify::outcome_tp::certified);
    EXPECT_GE(short_by_one.boxes, needed - 1);
    EXPECT_LE(short_by_one.boxes, least - 1);
    EXPECT_EQ(short_by_one.s_lower, free.s_lower);
    for (const std::int64_t limit : {std::int64_t{1}, std::int64_t{1000}, needed / 2, needed * 11 / 10}) {
        const certify::certificate_tp a = certificate_of(k, U, limit), b = certificate_of(k, U, limit);
        EXPECT_EQ(a.outcome, certify::outcome_tp::out_of_boxes) << limit;
        EXPECT_EQ(a.boxes, limit);
        EXPECT_LE(a.s_lower, free.s_lower) << limit;
        EXPECT_EQ(a.s_lower, b.s_lower) << limit;
        EXPECT_EQ(a.boxes, b.boxes) << limit;
    }
}

// A bin out of boxes reports the bound it proved: its walk to EPS, cut at
// its share, leaves large unexplored halves whose own bounds are about -3
// (s* over a quarter of the domain), and the ladder over them to coarser
// gaps, from 1e-2 down, proves the bin to within the last gap it finished.
// Bin 0 to 1e-4: with 0.9 of the boxes its walk needs, the stage to 1e-2
// finishes; with 1.1 of them, that to 1e-3 (0.8 leave too few for the
// ladder since the walk's own boxes near the optimum are few).
TEST(certified_bins, a_bin_out_of_boxes_keeps_the_bound_of_its_ladder)
{
    const std::size_t k = 0;
    const double U = refined_rows()[k]->s;
    const std::int64_t needed = certificate_of(k, U, 0).boxes;
    const struct {
        std::int64_t limit;
        double gap;
    } cases[] = {{needed * 9 / 10, 1e-2}, {needed * 11 / 10, 1e-3}};
    for (const auto& c : cases) {
        const certify::certificate_tp cut = certificate_of(k, U, c.limit);
        EXPECT_EQ(cut.outcome, certify::outcome_tp::out_of_boxes) << c.limit;
        EXPECT_GE(cut.s_lower, U - c.gap) << c.limit;
        EXPECT_LE(cut.s_lower, U - epsilon) << c.limit;
    }
}

// A checkpoint's certificates are taken on resuming only where the new
// budget gives them alike: a walk to EPS that ended within its share, under
// any limit whose share holds it; a bin whose walk used its share and went
// on with the ladder (certified by it, or out of boxes), only under the
// limit it had.
TEST(certified_bins, saved_certificates_hold_under_the_budgets_that_give_them)
{
    run::checkpoint_tp checkpoint;
    checkpoint.n_bins = 4;
    checkpoint.certified_epsilon = 1e-2;
    checkpoint.settings.certify = "1e-2";
    checkpoint.settings.certify_boxes = 100000;  // the walk's share 80000
    checkpoint.certificates = {{0, "certified", 0.03, 75157},
                               {1, "certified", 0.02, 84490},
                               {2, "out-of-boxes", -0.08, 100000},
                               {3, "refuted", 0.01, 500}};
    const struct {
        std::int64_t limit;
        std::vector<bool> held;
    } cases[] = {
        {100000, {true, true, true, true}}, {95000, {true, false, false, true}},
        {75000, {false, false, false, true}}, {200000, {true, false, false, true}},
        {0, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        const std::vector<std::optional<certify::certificate_tp>> held =
            app::certificates_in(checkpoint, 1e-2, c.limit);
        ASSERT_EQ(held.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(held[k].has_value(), c.held[k]) << "limit " << c.limit << ", bin " << k;
    }
    EXPECT_TRUE(app::certificates_in(checkpoint, 1e-3, 100000).empty());
}

// To the last digits: the second-order leaves prove EPS = 1e-12 with hardly
// more boxes than 1e-4 (at most 3 times), the bound is not capped at U and
// lies below it; a claim 2.5 EPS above the least s is refuted or left
// uncertified (its boxes run out: the points just above the bin's edge
// near the optimum, where the Lagrangian is within EPS of U, must be told
// from the bin's by ever smaller boxes), never certified.
TEST(certified_bins, to_the_last_digits_and_false_claims_just_above)
{
    for (const std::size_t k : {std::size_t{0}, std::size_t{40}}) {
        const double U = refined_rows()[k]->s;
        const certify::certificate_tp coarse = certificate_to(k, U, 1e-4), fine = certificate_to(k, U, 1e-12);
        EXPECT_EQ(fine.outcome, certify::outcome_tp::certified) << "bin " << k;
        EXPECT_GE(fine.s_lower, U - 1e-12) << "bin " << k;
        EXPECT_LE(fine.s_lower, U) << "bin " << k;
        EXPECT_LE(fine.boxes, 3 * coarse.boxes) << "bin " << k;
        for (const double eps : {1e-12, 1e-8, 1e-5}) {
            const certify::certificate_tp false_claim = certificate_to(k, U + 2.5 * eps, eps, 3 * fine.boxes);
            EXPECT_NE(false_claim.outcome, certify::outcome_tp::certified) << "bin " << k << " EPS " << eps;
            EXPECT_LE(false_claim.s_lower, U) << "bin " << k << " EPS " << eps;
        }
    }
}

// The bin that holds 1/12 claims U = 0 (the equal-index family's value there)
// and proves s* >= -EPS over it (to 1e-3 and below, with the leaves across
// the surface where s* vanishes, which certify-convexity-test tries).
TEST(certified_bins, the_top_bin_is_proven_from_zero)
{
    const std::size_t top = 83;
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(top), n_bins, 1);
    certify::bin_claim_tp claim = certify::claim_of(*refined_rows()[top], range, 1e-2);
    EXPECT_EQ(claim.s_upper, 0.0);
    EXPECT_TRUE(claim.nonnegative);
    certify::budget_tp budget;
    budget.box_limit = ample;
    const certify::certificate_tp c = certify::certify_bin(claim, budget);
    EXPECT_EQ(c.outcome, certify::outcome_tp::certified);
    EXPECT_GE(c.s_lower, -1e-2);
    EXPECT_LE(c.s_lower, 0.0);
}

}  // namespace
