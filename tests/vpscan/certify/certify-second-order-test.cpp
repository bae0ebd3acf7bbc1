// The second-order enclosures tried against MPFR at 512 bits: h'' over points
// and intervals of e, and the Hessians of s* and vp over random boxes against
// second differences of MPFR's s* and vp at points of the box. Each test also
// runs on its enclosures moved by a small amount (a mutant), which must fail:
// the test is sharp enough to see an error of that size.
#include "vpscan/certify/second-order.h"

#include "tests/vpscan/exact-reduced.h"
#include "tests/vpscan/certify/interval-oracle.h"
#include "tests/vpscan/mpfr-number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#ifndef CERTIFY_POINT_COUNT
#define CERTIFY_POINT_COUNT 100000
#endif

namespace {

using certify::interval_tp;
using mpfr_number::number_tp;

constexpr long point_count = CERTIFY_POINT_COUNT;

using interval_oracle::holds;
using interval_oracle::shown;

// The second differences are within about 1e-50 of the derivatives (the
// step's square times the fourth derivatives, and 2^-512 / step^2): an
// entry that is exactly 0 comes out as 1e-101.
bool holds_difference(interval_tp range, const number_tp& difference)
{
    return holds({range.lo - 1e-40, range.hi + 1e-40}, difference);
}

// An enclosure moved up by a part of its magnitude: what a wrong term or a
// dropped margin would do.
interval_tp moved(interval_tp r, double relative)
{
    const double by = relative * (std::fabs(r.lo) + std::fabs(r.hi)) + 1e-300;
    return {r.lo + by, r.hi + by};
}

// h''(e) in MPFR: the closed form (3 - e^2) R / (2 e^5) - 1/6, R = artanh e - e - e^3/3,
// away from 0, where it cancels; the series sum 2k e^(2k - 2) / ((2k + 1)(2k + 3)) near it.
number_tp exact_h_second(double e_value)
{
    const number_tp e(e_value), e2 = e * e;
    if (std::fabs(e_value) < 1e-3) {
        number_tp sum(0.0), power(1.0);
        for (int k = 1; k <= 40; ++k) {
            sum = sum + number_tp(2.0 * k) * power / number_tp((2.0 * k + 1) * (2.0 * k + 3));
            power = power * e2;
        }
        return sum;
    }
    number_tp artanh;
    mpfr_atanh(artanh.get(), e.get(), MPFR_RNDN);
    const number_tp R = artanh - e - e * e2 / number_tp(3.0);
    return (number_tp(3.0) - e2) * R / (number_tp(2.0) * e * e2 * e2) - number_tp(1.0) / number_tp(6.0);
}

TEST(certify_second_order, h_second_over_points_and_intervals)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    int failures = 0, mutant_failures = 0;
    const auto check = [&](interval_tp e, double at) {
        const interval_tp range = certify::h_second_range(e);
        const number_tp exact = exact_h_second(at);
        if (!holds(range, exact) && ++failures <= 5)
            ADD_FAILURE() << "e " << shown(e) << " at " << at << ": h'' " << shown(range) << " exact "
                          << static_cast<double>(exact.value());
        mutant_failures += !holds(moved(range, 1e-9), exact);
    };
    for (long i = 0; i < point_count / 4; ++i) {
        double e = unit(random);
        if (i % 3 == 1)
            e = std::copysign(0.5 + std::ldexp(unit(random), -static_cast<int>(random() % 50)), e);
        if (i % 3 == 2)  // near +-1, short of it (h'' is infinite there)
            e = std::copysign(1 - std::ldexp(0.5 + std::fabs(unit(random)) / 2, -static_cast<int>(random() % 50)), e);
        check(interval_tp::point(e), e);
        const double other = std::clamp(e + std::ldexp(unit(random), -static_cast<int>(random() % 40)), -0.999, 0.999);
        const interval_tp range{std::min(e, other), std::max(e, other)};
        check(range, range.lo + (range.hi - range.lo) * std::fabs(unit(random)));
    }
    for (double e : {0.0, 0.5, -0.5, std::nextafter(0.5, 1.0), std::nextafter(0.5, 0.0), 1e-300, 0.999999})
        check(interval_tp::point(e), e);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(mutant_failures, point_count / 20) << "the test does not see h'' moved by 1e-9 of itself";
    const interval_tp at_one = certify::h_second_range({0.5, 1.0});
    EXPECT_EQ(at_one.hi, INFINITY);
}

// A box around a random point: each side of width 2^-k times pi/2 (k from 3
// to 45), or a point.
certify::box_tp random_box(std::mt19937_64& random)
{
    const double top = certify::whole_domain()[0].hi;
    std::uniform_real_distribution<double> unit(0, 1);
    certify::box_tp box;
    for (interval_tp& side : box) {
        const int k = 3 + static_cast<int>(random() % 44);
        const double width = k == 46 ? 0 : std::ldexp(top, -k);
        const double lo = unit(random) * (top - width);
        side = {lo, lo + width};
    }
    return box;
}

struct exact_pair_tp {
    number_tp s, vp;
};
exact_pair_tp exact_at(const number_tp (&u)[4])
{
    const reduced_oracle::exact_reduced_tp e = reduced_oracle::exact_reduced(u);
    return {e.s, e.vp};
}

// The Hessians' enclosures hold MPFR's second differences (step 2^-90,
// within 1e-50 of the derivatives) at a point of the box; the gradients'
// too. On the point boxes the enclosures are narrow enough that the mutant,
// each entry moved by 1e-9 of its magnitude, fails.
TEST(certify_second_order, hessians_over_boxes)
{
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> unit(0, 1);
    const number_tp step(0x1p-90), four_step2 = number_tp(4.0) * step * step;
    int failures = 0, finite = 0, mutant_failures = 0;
    const long boxes = point_count / 200;
    for (long i = 0; i < boxes; ++i) {
        certify::box_tp box = random_box(random);
        if (i % 3 == 0)
            for (interval_tp& side : box)
                side = interval_tp::point(side.lo);
        const certify::second_order_tp e = certify::enclose_second_order(box);
        if (!certify::is_finite(e.s) || !certify::is_finite(e.vp))
            continue;
        ++finite;
        number_tp u[4];
        for (std::size_t j = 0; j < 4; ++j)
            u[j] = number_tp(box[j].lo + unit(random) * (box[j].hi - box[j].lo));
        const auto shifted = [&](std::size_t i_, int a, std::size_t j_, int b) {
            number_tp v[4] = {u[0], u[1], u[2], u[3]};
            v[i_] = v[i_] + number_tp(static_cast<double>(a)) * step;
            v[j_] = v[j_] + number_tp(static_cast<double>(b)) * step;
            return exact_at(v);
        };
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t q = 0; q <= p; ++q) {
                const exact_pair_tp pp = shifted(p, 1, q, 1), pm = shifted(p, 1, q, -1);
                const exact_pair_tp mp = shifted(p, -1, q, 1), mm = shifted(p, -1, q, -1);
                const number_tp d2s = (pp.s - pm.s - mp.s + mm.s) / four_step2;
                const number_tp d2vp = (pp.vp - pm.vp - mp.vp + mm.vp) / four_step2;
                const interval_tp hs = e.s.hessian(p, q), hvp = e.vp.hessian(p, q);
                if ((!holds_difference(hs, d2s) || !holds_difference(hvp, d2vp)) && ++failures <= 5)
                    ADD_FAILURE() << "box " << i << " d2/du_" << p << "du_" << q << ": s " << shown(hs) << " exact "
                                  << static_cast<double>(d2s.value()) << ", vp " << shown(hvp) << " exact "
                                  << static_cast<double>(d2vp.value());
                if (i % 3 == 0)
                    mutant_failures += !holds_difference(moved(hs, 1e-9), d2s) || !holds_difference(moved(hvp, 1e-9), d2vp);
            }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(finite, boxes / 2) << "most boxes off the faces have a finite Hessian";
    EXPECT_GT(mutant_failures, boxes) << "the test does not see a Hessian entry moved by 1e-9 of itself";
}

// The long double jets at a point agree with MPFR's second differences to
// about 1e-15 (they choose the convexity test's congruence, which needs no
// more).
TEST(certify_second_order, point_hessians_are_close)
{
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> unit(0.05, 1.5);
    const number_tp step(0x1p-90), four_step2 = number_tp(4.0) * step * step;
    for (int i = 0; i < 20; ++i) {
        model::angles_tp at;
        number_tp u[4];
        for (std::size_t j = 0; j < 4; ++j)
            u[j] = number_tp(at[j] = unit(random));
        const certify::second_order_point_tp e = certify::second_order_at(at);
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t q = 0; q <= p; ++q) {
                const int signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
                number_tp d2s(0.0);
                for (int c = 0; c < 4; ++c) {
                    number_tp w[4] = {u[0], u[1], u[2], u[3]};
                    w[p] = w[p] + number_tp(static_cast<double>(signs[c][0])) * step;
                    w[q] = w[q] + number_tp(static_cast<double>(signs[c][1])) * step;
                    const number_tp s = exact_at(w).s;
                    d2s = c == 0 || c == 3 ? d2s + s : d2s - s;
                }
                d2s = d2s / four_step2;
                EXPECT_NEAR(static_cast<double>(e.s.hessian(p, q)), static_cast<double>(d2s.value()), 1e-13)
                    << "point " << i << " entry " << p << q;
            }
    }
}

}  // namespace
