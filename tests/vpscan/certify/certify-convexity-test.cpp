// The convex leaves tried against MPFR: on boxes around refined points where
// the test says G is convex, MPFR's G is convex along random chords and lies
// above the leaf's tangent bound at random points; on wider boxes, and on a
// box around two minimisers, the test refuses. A mutant bound (the tangent
// plane's value at its point, without the slope over the box) must be seen
// to fail.
#include "vpscan/certify/certify-rows.h"
#include "vpscan/certify/convexity.h"
#include "vpscan/certify/surface.h"

#include "tests/vpscan/exact-reduced.h"
#include "tests/vpscan/fixed-grid-rows.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using certify::interval_tp;
using mpfr_number::number_tp;

constexpr std::size_t n_bins = fixed_grid::n_bins;
constexpr long double bin_margin = 0x1p-50L;

using fixed_grid::refined_rows;

struct bin_setup_tp {
    double v_lo, v_hi;
    certify::point_tp x0;
    std::optional<certify::convexity_tp> convexity;
};

bin_setup_tp setup_of(std::size_t k)
{
    const frontier::row_tp& row = *refined_rows()[k];
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), n_bins, 1);
    bin_setup_tp b;
    b.v_lo = certify::next_down(static_cast<double>(range.low - bin_margin));
    b.v_hi = certify::next_up(static_cast<double>(range.high + bin_margin));
    b.x0 = certify::fundamental_image(model::angles_of(row.family, row.c));
    b.convexity = certify::convexity_tp::for_bin(b.x0, certify::multiplier_of(row), b.v_lo, b.v_hi);
    return b;
}

certify::box_tp box_around(const certify::point_tp& x0, double half_width)
{
    certify::box_tp box;
    for (std::size_t j = 0; j < 4; ++j)
        box[j] = {std::max(0.0, x0[j] - half_width), std::min(certify::whole_domain()[j].hi, x0[j] + half_width)};
    return box;
}

bool convex_over(const certify::convexity_tp& c, const certify::box_tp& box)
{
    return c.convex_over(certify::box_sin_cos_tp{certify::sin_cos_range(box[0]), certify::sin_cos_range(box[1]),
                                                 certify::sin_cos_range(box[2]), certify::sin_cos_range(box[3])},
                         certify::enclose(box).vp);
}

// MPFR's G at u.
number_tp exact_G(const bin_setup_tp& b, const number_tp (&u)[4])
{
    const reduced_oracle::exact_reduced_tp e = reduced_oracle::exact_reduced(u);
    const number_tp above = e.vp - number_tp(b.v_hi), below = e.vp - number_tp(b.v_lo);
    return e.s + number_tp(b.convexity->lambda()) * above + number_tp(b.convexity->mu()) * above * below;
}

class convex_leaves : public testing::TestWithParam<std::size_t> {};

TEST_P(convex_leaves, hold_against_mpfr_and_refuse_wide_boxes)
{
    const std::size_t k = GetParam();
    const bin_setup_tp b = setup_of(k);
    ASSERT_TRUE(b.convexity) << "bin " << k << ": no positive definite Hessian at the refined point";
    // The widest box around x0 (halving from 0.1) that passes, and one 64 times as wide refused.
    double half_width = 0.1;
    while (half_width > 1e-9 && !convex_over(*b.convexity, box_around(b.x0, half_width)))
        half_width /= 2;
    ASSERT_GT(half_width, 1e-7) << "bin " << k << ": convex only on a tiny box";
    EXPECT_FALSE(convex_over(*b.convexity, box_around(b.x0, 0.5))) << "G is not convex that far out";
    std::mt19937_64 random(k);
    std::uniform_real_distribution<double> unit(0, 1);
    int below_bound = 0, not_convex = 0, mutant_fails = 0;
    for (const double width : {half_width, half_width / 8}) {
        // A box near x0, not holding it (so that the bound's slope matters).
        certify::box_tp box = box_around(b.x0, width);
        for (std::size_t j = 0; j < 4; ++j)
            box[j].lo = std::min(box[j].hi, b.x0[j] + width / 4);
        ASSERT_TRUE(convex_over(*b.convexity, box));
        const certify::point_tp p = {box[0].mid(), box[1].mid(), box[2].mid(), box[3].mid()};
        const double bound = b.convexity->tangent_bound(box, p);
        const double mutant = b.convexity->tangent_bound(
            {interval_tp::point(p[0]), interval_tp::point(p[1]), interval_tp::point(p[2]), interval_tp::point(p[3])},
            p);
        for (int i = 0; i < 200; ++i) {
            number_tp u[4], v[4], middle[4];
            for (std::size_t j = 0; j < 4; ++j) {
                const double a = box[j].lo + unit(random) * box[j].width(), c = box[j].lo + unit(random) * box[j].width();
                u[j] = number_tp(a);
                v[j] = number_tp(c);
                middle[j] = (u[j] + v[j]) / number_tp(2.0);
            }
            const number_tp gu = exact_G(b, u), gv = exact_G(b, v), gm = exact_G(b, middle);
            not_convex += mpfr_cmp(gm.get(), ((gu + gv) / number_tp(2.0)).get()) > 0;
            below_bound += mpfr_cmp_d(gu.get(), bound) < 0;
            mutant_fails += mpfr_cmp_d(gu.get(), mutant) < 0;
        }
    }
    EXPECT_EQ(not_convex, 0);
    EXPECT_EQ(below_bound, 0);
    EXPECT_GT(mutant_fails, 0) << "the test does not see a bound without its slope";
}

INSTANTIATE_TEST_SUITE_P(bins, convex_leaves, testing::Values(0, 15, 40, 70));

// Two minimisers: G along the bin's surface has one minimum per symmetric
// image of x0, so a box holding x0 and its image under the a-b swap (moved
// back across theta_a = theta_b) is not convex.
TEST(convex_leaves, refused_around_two_minimisers)
{
    const bin_setup_tp b = setup_of(40);
    ASSERT_TRUE(b.convexity);
    const certify::point_tp image = {b.x0[1], b.x0[0], model::right_angle - b.x0[2],
                                     model::right_angle - b.x0[3]};
    certify::box_tp box;
    for (std::size_t j = 0; j < 4; ++j)
        box[j] = {std::min(b.x0[j], image[j]) - 1e-3, std::max(b.x0[j], image[j]) + 1e-3};
    EXPECT_FALSE(convex_over(*b.convexity, box));
}

}  // namespace

namespace {

// Across the surface theta_a = theta_b, phi_0 = phi_1: where the test passes,
// MPFR's s* is >= 0 at random points of the box (and 0 on the surface, so a
// bound of 1e-15 would be false); a box far from the surface is refused.
TEST(surface_leaves, hold_against_mpfr)
{
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    int passed = 0, negative = 0, on_surface_positive = 0;
    for (int i = 0; i < 40; ++i) {
        const double t = 0.1 + 1.2 * unit(random), f = 0.1 + 1.3 * unit(random), w = 0.003;
        const certify::box_tp box{interval_tp{t - w, t + w}, {t - w / 2, t + w}, {f - w, f + w / 3}, {f - w, f + w}};
        if (!certify::nonnegative_across_surface(box))
            continue;
        ++passed;
        for (int p = 0; p < 50; ++p) {
            number_tp u[4];
            for (std::size_t j = 0; j < 4; ++j)
                u[j] = number_tp(box[j].lo + unit(random) * box[j].width());
            if (p == 0)  // a point of the surface in the box
                u[1] = u[0], u[3] = u[2];
            const number_tp s = reduced_oracle::exact_reduced(u).s;
            // 512 bits cancel to about 1e-154 on the surface itself.
            negative += mpfr_cmp_d(s.get(), -1e-100) < 0;
            if (p == 0)
                on_surface_positive += mpfr_cmp_d(s.get(), 1e-15) >= 0;
        }
    }
    EXPECT_GT(passed, 20);
    EXPECT_EQ(negative, 0);
    EXPECT_EQ(on_surface_positive, 0) << "s* vanishes on the surface: a bound above 0 would be false";
    EXPECT_FALSE(certify::nonnegative_across_surface({interval_tp{0.3, 0.31}, {0.6, 0.61}, {0.5, 0.51}, {0.9, 0.91}}));
}

}  // namespace
