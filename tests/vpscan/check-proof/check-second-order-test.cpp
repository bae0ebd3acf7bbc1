// The proof checker's second-order arguments (vpscan/check-proof/
// second-order.h) against MPFR at 512 bits: its Hessians of s* and vp hold
// MPFR's second differences over random boxes; where its convexity test
// passes around a bin's refined point, MPFR's G is convex along random
// chords, and it passes wherever the search's own test does (so that the
// search's convex leaves verify); it refuses a box around two minimisers,
// and boxes far wider than a convex leaf. Where its test across the surface
// theta_a = theta_b, phi_0 = phi_1 passes, MPFR's s* is >= 0 in the box.
// The bins' multipliers come from the search (vpscan/certify/), which the
// checker must not trust: they only choose G, whose convexity MPFR judges.
#include "vpscan/check-proof/second-order.h"

#include "vpscan/certify/certify-rows.h"
#include "vpscan/certify/convexity.h"
#include "vpscan/certify/surface.h"

#include "tests/vpscan/exact-reduced.h"
#include "tests/vpscan/fixed-grid-rows.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using mpfr_number::number_tp;

bool inside(const number_tp& exact, const check::interval_tp& i) { return mpfi_is_inside_fr(exact.get(), i.get()); }
// Within the interval or 1e-90 of it: a second difference's own error is
// about 2^-512 / 2^-180 (an entry that is exactly 0, like vp's in phi_0 and
// phi_1, has an interval of 0 alone).
bool nearly_inside(const number_tp& x, const check::interval_tp& i)
{
    return mpfr_cmp_d((x - number_tp(i.lower()) + number_tp(1e-90)).get(), 0) >= 0
           && mpfr_cmp_d((number_tp(i.upper()) - x + number_tp(1e-90)).get(), 0) >= 0;
}

number_tp exact_figure(const number_tp (&u)[4], bool vp)
{
    const reduced_oracle::exact_reduced_tp e = reduced_oracle::exact_reduced(u);
    return vp ? e.vp : e.s;
}

// At random points inside random boxes (from 0.3 wide down to 1e-9), each
// Hessian entry holds MPFR's second difference of step 2^-90 (to 1e-90).
TEST(check_second_order, hessians_hold_mpfr_second_differences)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    int smooth = 0;
    for (int i = 0; i < 150; ++i) {
        const double width = i % 3 == 0 ? 0.3 : std::pow(10.0, -2 - static_cast<double>(i % 8));
        check::point_tp lo, hi, p;
        for (std::size_t j = 0; j < 4; ++j) {
            lo[j] = 0.02 + 1.5 * unit(random);
            hi[j] = lo[j] + width * unit(random);
            p[j] = lo[j] + (hi[j] - lo[j]) * unit(random);
        }
        const check::second_order_tp f = check::second_order_over(lo, hi);
        if (!f.smooth)
            continue;
        ++smooth;
        const number_tp h(0x1p-90);
        for (const bool vp : {false, true}) {
            const check::hessian_jet_tp& jet = vp ? f.vp : f.s;
            number_tp at[4] = {p[0], p[1], p[2], p[3]};
            ASSERT_TRUE(inside(exact_figure(at, vp), jet.v)) << "box " << i;
            for (std::size_t a = 0; a < 4; ++a)
                for (std::size_t b = 0; b <= a; ++b) {
                    number_tp sum(0.0);
                    for (const int sa : {1, -1})
                        for (const int sb : {1, -1}) {
                            number_tp u[4] = {p[0], p[1], p[2], p[3]};
                            u[a] = u[a] + number_tp(static_cast<double>(sa)) * h;
                            u[b] = u[b] + number_tp(static_cast<double>(sb)) * h;
                            sum = sum + number_tp(static_cast<double>(sa * sb)) * exact_figure(u, vp);
                        }
                    ASSERT_TRUE(nearly_inside(sum / (number_tp(4.0) * h * h), jet.H[check::at(a, b)]))
                        << (vp ? "vp" : "s*") << " box " << i << " H(" << a << ", " << b << ")";
                }
        }
    }
    EXPECT_GT(smooth, 100);
}

// The second-order form of F = s* + lambda vp holds MPFR's F at the corners
// and random points of random boxes (2^-5 down to 2^-16 wide); the form
// without its Hessian term (the centre's value and gradient alone) does not.
TEST(check_second_order, second_order_form_holds_mpfr)
{
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> unit(0, 1);
    int formed = 0, outside = 0, mutant_outside = 0;
    for (int i = 0; i < 60; ++i) {
        const double width = std::ldexp(1.0, -5 - i % 12), lambda = i % 3 == 0 ? 0 : 2 * unit(random);
        check::point_tp lo, hi, c;
        for (std::size_t j = 0; j < 4; ++j) {
            lo[j] = 0.05 + 1.45 * unit(random);
            hi[j] = lo[j] + width;
            c[j] = lo[j] + width / 2;
        }
        const std::optional<check::interval_tp> form = check::second_order_form(lo, hi, c, check::interval_tp(lambda));
        if (!form)
            continue;
        ++formed;
        const check::figures_tp centre = check::figures_over(c, c, true);
        check::interval_tp mutant = centre.s.v + check::interval_tp(lambda) * centre.vp.v;
        for (std::size_t j = 0; j < 4; ++j)
            mutant = mutant + (centre.s.d[j] + check::interval_tp(lambda) * centre.vp.d[j])
                                  * (check::interval_tp::hull(lo[j], hi[j]) - check::interval_tp(c[j]));
        for (int p = 0; p < 40; ++p) {
            number_tp u[4];
            for (std::size_t j = 0; j < 4; ++j)
                u[j] = number_tp(p < 16 ? ((p >> j) & 1 ? hi[j] : lo[j]) : lo[j] + width * unit(random));
            const number_tp F = exact_figure(u, false) + number_tp(lambda) * exact_figure(u, true);
            outside += !inside(F, *form);
            mutant_outside += !inside(F, mutant);
        }
    }
    EXPECT_GT(formed, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(mutant_outside, 0) << "the test does not see a form without its Hessian term";
}

// Gershgorin's discs as the test draws them: the unit matrix with each
// off-diagonal entry anywhere in [-r, r] is positive definite throughout
// for 3r < 1 (every row's disc stays right of 0), and holds an indefinite
// matrix for 3r > 1 (every entry -r: the eigenvalue 1 - 3r of (1, 1, 1, 1)).
TEST(check_second_order, positive_definite_by_gershgorin)
{
    const struct {
        double r;
        bool definite;
    } rows[] = {{0.3, true}, {0.33, true}, {0.34, false}, {0.5, false}};
    for (const auto& row : rows) {
        std::array<check::interval_tp, 10> S;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j <= i; ++j)
                S[check::at(i, j)] = i == j ? check::interval_tp(1) : check::interval_tp::hull(-row.r, row.r);
        EXPECT_EQ(check::positive_definite(S, {}, check::interval_tp(0)), row.definite) << "r = " << row.r;
    }
}

TEST(check_second_order, h_second_derivative)
{
    for (int i = 1; i < 1000; ++i) {
        const double e = i / 1000.0;
        const number_tp x(e), x2 = x * x;
        number_tp artanh;
        mpfr_atanh(artanh.get(), x.get(), MPFR_RNDN);
        const number_tp R = artanh - x - x2 * x / number_tp(3.0);
        const number_tp d2h = (number_tp(3.0) - x2) * R / (number_tp(2.0) * x2 * x2 * x) - number_tp(1.0) / number_tp(6.0);
        ASSERT_TRUE(inside(d2h, check::h_values(e, true)[2])) << e;
        ASSERT_TRUE(inside(d2h, check::h_values(-e, true)[2])) << e;
    }
}

constexpr std::size_t n_bins = fixed_grid::n_bins;

using fixed_grid::refined_rows;

// A bin's G as the search chooses it (vpscan/certify/convexity.h).
struct bin_setup_tp {
    double v_lo, v_hi, lambda, mu;
    certify::point_tp x0;
    std::optional<certify::convexity_tp> search;
};

bin_setup_tp setup_of(std::size_t k)
{
    const frontier::row_tp& row = *refined_rows()[k];
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), n_bins, 1);
    bin_setup_tp b{};
    b.v_lo = certify::next_down(static_cast<double>(range.low - 0x1p-50L));
    b.v_hi = certify::next_up(static_cast<double>(range.high + 0x1p-50L));
    b.x0 = certify::fundamental_image(model::angles_of(row.family, row.c));
    b.search = certify::convexity_tp::for_bin(b.x0, certify::multiplier_of(row), b.v_lo, b.v_hi);
    if (b.search)
        b.lambda = b.search->lambda(), b.mu = b.search->mu();
    return b;
}

bool search_convex(const bin_setup_tp& b, const check::point_tp& lo, const check::point_tp& hi)
{
    certify::box_tp box;
    for (std::size_t j = 0; j < 4; ++j)
        box[j] = {lo[j], hi[j]};
    return b.search->convex_over(certify::box_sin_cos_tp{certify::sin_cos_range(box[0]), certify::sin_cos_range(box[1]),
                                                         certify::sin_cos_range(box[2]), certify::sin_cos_range(box[3])},
                                 certify::enclose(box).vp);
}

bool checker_convex(const bin_setup_tp& b, const check::point_tp& lo, const check::point_tp& hi, int halvings = 0)
{
    return check::convex_over(lo, hi, b.lambda, b.mu, b.v_lo, b.v_hi, halvings);
}

void around(const certify::point_tp& x0, double half_width, check::point_tp& lo, check::point_tp& hi)
{
    for (std::size_t j = 0; j < 4; ++j) {
        lo[j] = std::max(0.0, x0[j] - half_width);
        hi[j] = std::min(0x1.921fb54442d18p+0, x0[j] + half_width);
    }
}

number_tp exact_G(const bin_setup_tp& b, const number_tp (&u)[4])
{
    const reduced_oracle::exact_reduced_tp e = reduced_oracle::exact_reduced(u);
    const number_tp above = e.vp - number_tp(b.v_hi), below = e.vp - number_tp(b.v_lo);
    return e.s + number_tp(b.lambda) * above + number_tp(b.mu) * above * below;
}

class check_convexity : public testing::TestWithParam<std::size_t> {};

TEST_P(check_convexity, holds_against_mpfr_where_the_search_passes)
{
    const std::size_t k = GetParam();
    const bin_setup_tp b = setup_of(k);
    ASSERT_TRUE(b.search) << "bin " << k;
    check::point_tp lo, hi;
    // Every box around x0 that the search finds convex, the checker does too.
    double widest = 0;
    for (double half_width = 0x1p-7; half_width > 0x1p-30; half_width /= 2) {
        around(b.x0, half_width, lo, hi);
        if (search_convex(b, lo, hi)) {
            widest = std::max(widest, half_width);
            EXPECT_TRUE(checker_convex(b, lo, hi)) << "bin " << k << ": half width " << half_width;
        }
    }
    ASSERT_GT(widest, 0) << "bin " << k;
    around(b.x0, 0.5, lo, hi);
    EXPECT_FALSE(checker_convex(b, lo, hi, 2)) << "bin " << k << ": G is not convex that far out";
    // Where it passes, MPFR's G is convex along random chords.
    std::mt19937_64 random(k);
    std::uniform_real_distribution<double> unit(0, 1);
    int not_convex = 0;
    around(b.x0, widest, lo, hi);
    for (int i = 0; i < 300; ++i) {
        number_tp u[4], v[4], middle[4];
        for (std::size_t j = 0; j < 4; ++j) {
            u[j] = number_tp(lo[j] + unit(random) * (hi[j] - lo[j]));
            v[j] = number_tp(lo[j] + unit(random) * (hi[j] - lo[j]));
            middle[j] = (u[j] + v[j]) / number_tp(2.0);
        }
        not_convex += mpfr_cmp(exact_G(b, middle).get(), ((exact_G(b, u) + exact_G(b, v)) / number_tp(2.0)).get()) > 0;
    }
    EXPECT_EQ(not_convex, 0) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P(bins, check_convexity, testing::Values(0, 15, 40, 70));

// G has one minimum on the bin's surface per symmetric image of x0: a box
// holding x0 and its image under the a-b swap is not convex, with halvings
// or without.
TEST(check_convexity, refused_around_two_minimisers)
{
    const bin_setup_tp b = setup_of(40);
    ASSERT_TRUE(b.search);
    const double right = 0x1.921fb54442d18p+0;
    const certify::point_tp image = {b.x0[1], b.x0[0], right - b.x0[2], right - b.x0[3]};
    check::point_tp lo, hi;
    for (std::size_t j = 0; j < 4; ++j) {
        lo[j] = std::min(b.x0[j], image[j]) - 1e-3;
        hi[j] = std::max(b.x0[j], image[j]) + 1e-3;
    }
    EXPECT_FALSE(checker_convex(b, lo, hi, 2));
}

// Across the surface: on boxes near it where the checker's test passes,
// MPFR's s* is >= 0 (to its cancellation, about 1e-154 on the surface); it
// passes wherever the search's own test does; a box away from the surface,
// and one on the face theta_a = theta_b = 0 where s* is not smooth, are
// refused.
TEST(check_surface, holds_against_mpfr)
{
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    int passed = 0, negative = 0;
    for (int i = 0; i < 40; ++i) {
        const double t = 0.1 + 1.2 * unit(random), f = 0.1 + 1.3 * unit(random), w = 0.003;
        const check::point_tp lo{t - w, t - w / 2, f - w, f - w}, hi{t + w, t + w, f + w / 3, f + w};
        const bool checker = check::convex_across_surface(lo, hi);
        if (certify::nonnegative_across_surface(
                {certify::interval_tp{lo[0], hi[0]}, {lo[1], hi[1]}, {lo[2], hi[2]}, {lo[3], hi[3]}})) {
            EXPECT_TRUE(checker) << "box " << i << ": the search's test passes";
        }
        if (!checker)
            continue;
        ++passed;
        for (int p = 0; p < 50; ++p) {
            number_tp u[4];
            for (std::size_t j = 0; j < 4; ++j)
                u[j] = number_tp(lo[j] + unit(random) * (hi[j] - lo[j]));
            negative += mpfr_cmp_d(reduced_oracle::exact_reduced(u).s.get(), -1e-100) < 0;
        }
    }
    EXPECT_GT(passed, 20);
    EXPECT_EQ(negative, 0);
    EXPECT_FALSE(check::convex_across_surface({0.3, 0.6, 0.5, 0.9}, {0.31, 0.61, 0.51, 0.91}));
    EXPECT_FALSE(check::convex_across_surface({0, 0, 0.5, 0.5}, {1e-3, 1e-3, 0.501, 0.501}));
}

}  // namespace
