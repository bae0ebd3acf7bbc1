// The proof checker's enclosures of s* and vp (vpscan/check-proof/figures.h)
// against MPFR at 512 bits (tests/vpscan/exact-reduced.h, written from the
// formulas as they stand): at random points, faces of the domain included,
// the value's interval holds MPFR's; over random boxes, from the whole
// domain down to widths of 1e-9, the natural enclosure and the mean-value
// form hold MPFR's value at points of the box, and the derivatives' holds
// MPFR's central difference.
#include "vpscan/check-proof/figures.h"

#include "tests/vpscan/exact-reduced.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using mpfr_number::number_tp;
// pi/2 rounded up (the domain's side) and down (the largest angle of the
// problem itself: beyond pi/2 cos is negative and the oracle's logarithm
// has no value).
constexpr double right_angle_up = 0x1.921fb54442d19p+0, right_angle = 0x1.921fb54442d18p+0;

bool inside(const number_tp& exact, const check::interval_tp& i) { return mpfi_is_inside_fr(exact.get(), i.get()); }

reduced_oracle::exact_reduced_tp exact_at(const check::point_tp& p)
{
    const number_tp u[4] = {p[0], p[1], p[2], p[3]};
    return reduced_oracle::exact_reduced(u);
}

check::point_tp random_point(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> angle(0, right_angle);
    check::point_tp p;
    for (double& v : p) {
        const int face = static_cast<int>(random() % 8);
        v = face == 0 ? 0.0 : face == 1 ? right_angle : angle(random);
    }
    return p;
}

TEST(check_figures, hold_the_exact_values_at_points)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        const check::point_tp p = random_point(random);
        const check::figures_tp f = check::figures_over(p, p, false);
        const reduced_oracle::exact_reduced_tp e = exact_at(p);
        ASSERT_TRUE(inside(e.s, f.s.v)) << i;
        ASSERT_TRUE(inside(e.vp, f.vp.v)) << i;
        EXPECT_LT(f.s.v.upper() - f.s.v.lower(), 1e-15) << i;
    }
}

TEST(check_figures, hold_the_exact_values_and_derivatives_over_boxes)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 400; ++i) {
        const double width = i % 10 == 0 ? 4 : std::pow(10.0, -1 - static_cast<double>(i % 9));
        const check::point_tp c = random_point(random);
        check::point_tp lo, hi, mid;
        for (std::size_t j = 0; j < 4; ++j) {
            lo[j] = std::fmax(0.0, c[j] - width * unit(random));
            hi[j] = std::fmin(right_angle_up, c[j] + width * unit(random));
            if (!(lo[j] < hi[j]))
                hi[j] = std::nextafter(lo[j], 2.0);
            mid[j] = lo[j] + (hi[j] - lo[j]) / 2;
        }
        const check::figures_tp f = check::figures_over(lo, hi, true), at = check::figures_over(mid, mid, false);
        for (int k = 0; k < 8; ++k) {
            check::point_tp p;
            for (std::size_t j = 0; j < 4; ++j)
                p[j] = std::fmin(right_angle, k == 0 ? lo[j] : k == 1 ? hi[j] : lo[j] + (hi[j] - lo[j]) * unit(random));
            const reduced_oracle::exact_reduced_tp e = exact_at(p);
            ASSERT_TRUE(inside(e.s, f.s.v)) << "box " << i << " point " << k;
            ASSERT_TRUE(inside(e.vp, f.vp.v)) << "box " << i << " point " << k;
            check::interval_tp s_mv = at.s.v, vp_mv = at.vp.v;
            for (std::size_t j = 0; j < 4; ++j) {
                const check::interval_tp offset(p[j] - mid[j]);
                s_mv = s_mv + f.s.d[j] * offset;
                vp_mv = vp_mv + f.vp.d[j] * offset;
            }
            ASSERT_TRUE(inside(e.s, s_mv)) << "box " << i << " point " << k << ": the mean-value form";
            ASSERT_TRUE(inside(e.vp, vp_mv)) << "box " << i << " point " << k << ": the mean-value form";
            // The derivatives at an inner point, by central differences of
            // step 1e-40 (error far below 1e-60).
            if (k < 2)
                continue;
            for (std::size_t j = 0; j < 4; ++j) {
                number_tp up[4] = {p[0], p[1], p[2], p[3]}, down[4] = {p[0], p[1], p[2], p[3]};
                const number_tp step = number_tp(1e-40);
                up[j] = up[j] + step;
                down[j] = down[j] - step;
                const reduced_oracle::exact_reduced_tp a = reduced_oracle::exact_reduced(up),
                                                       b = reduced_oracle::exact_reduced(down);
                const number_tp two_steps = number_tp(2e-40);
                ASSERT_TRUE(inside((a.s - b.s) / two_steps, f.s.d[j])) << "box " << i << " ds/du_" << j;
                ASSERT_TRUE(inside((a.vp - b.vp) / two_steps, f.vp.d[j])) << "box " << i << " dvp/du_" << j;
            }
        }
    }
}

// Near where s* vanishes (theta_a, theta_b -> 0, and the surface theta_a =
// theta_b, phi_0 = phi_1), where the cancelled form sets the enclosure of
// s*: it holds MPFR's s* and is narrow, a small multiple of s*'s own size.
TEST(check_figures, hold_s_near_its_zeros)
{
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 400; ++i) {
        const double width = std::pow(10.0, -2 - static_cast<double>(i % 10));
        const double theta = i % 2 == 0 ? width * unit(random) : 0.7 * unit(random), phi = 1.4 * unit(random);
        check::point_tp lo, hi;
        for (std::size_t j = 0; j < 4; ++j) {
            lo[j] = (j < 2 ? theta : phi) + (j % 2 == 1 ? width * unit(random) : 0);
            hi[j] = lo[j] + width;
        }
        const check::figures_tp f = check::figures_over(lo, hi, false);
        for (int k = 0; k < 8; ++k) {
            check::point_tp p;
            for (std::size_t j = 0; j < 4; ++j)
                p[j] = k == 0 ? lo[j] : k == 1 ? hi[j] : lo[j] + (hi[j] - lo[j]) * unit(random);
            ASSERT_TRUE(inside(exact_at(p).s, f.s.v)) << "box " << i << " point " << k;
        }
        // s* is about (width + distance)^2 here; the usual form's width is
        // about the box's, orders of magnitude more once it is small.
        EXPECT_LT(f.s.v.upper() - f.s.v.lower(), 100 * width * width + 1e-300) << "box " << i;
    }
}

// h and h' against MPFR's artanh through the closed form at 512 bits, on
// both sides of |e| = 1/2 where the checker changes from series to it.
TEST(check_figures, h_and_its_derivative)
{
    for (int i = 1; i < 1000; ++i) {
        const double e = i / 1000.0;
        const number_tp x(e), x2 = x * x, x3 = x2 * x, one_less = number_tp(1.0) - x2;
        number_tp artanh;
        mpfr_atanh(artanh.get(), x.get(), MPFR_RNDN);
        const number_tp R = artanh - x - x3 / number_tp(3.0);
        const number_tp h = (x2 + x2 * x2) / number_tp(24.0) + one_less * one_less * R / (number_tp(8.0) * x3);
        const number_tp dh = (x + number_tp(2.0) * x3) / number_tp(12.0) + one_less * x / number_tp(8.0)
                             - one_less * (x2 + number_tp(3.0)) * R / (number_tp(8.0) * x2 * x2);
        ASSERT_TRUE(inside(h, check::h_values(e, false)[0])) << e;
        ASSERT_TRUE(inside(h, check::h_values(-e, false)[0])) << e;
        ASSERT_TRUE(inside(dh, check::h_values(e, false)[1])) << e;
        ASSERT_TRUE(inside(-dh, check::h_values(-e, false)[1])) << e;
    }
}

}  // namespace
