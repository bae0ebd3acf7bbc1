// The certificates' enclosures tried against MPFR at 512 bits: h and h' over
// points and intervals of e, and s*, vp and their gradients over random
// boxes of every width from 1e-12 to the whole domain, faces and corners
// included. One value outside its enclosure fails the test.
#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/interval.h"

#include "tests/vpscan/exact-reduced.h"
#include "tests/vpscan/certify/interval-oracle.h"
#include "tests/vpscan/mpfr-number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#ifndef CERTIFY_POINT_COUNT
#define CERTIFY_POINT_COUNT 100000
#endif

namespace {

using certify::interval_tp;
using mpfr_number::number_tp;

constexpr long point_count = CERTIFY_POINT_COUNT;

using interval_oracle::holds;
using interval_oracle::shown;

// h and h' in MPFR: the closed form where it does not cancel away, else the series.
struct exact_h_tp {
    number_tp h, dh;
};
exact_h_tp exact_h(double e_value)
{
    const number_tp e(e_value), e2 = e * e;
    if (std::fabs(e_value) < 1e-3) {
        number_tp h(0.0), dh(0.0), power(1.0);  // e^(2k - 2)
        for (int k = 1; k <= 40; ++k) {
            const number_tp coefficient = number_tp(1.0) / number_tp((2.0 * k - 1) * (2.0 * k + 1) * (2.0 * k + 3));
            dh = dh + number_tp(2.0 * k) * coefficient * power * e;
            power = power * e2;
            h = h + coefficient * power;
        }
        return {h, dh};
    }
    const number_tp one_e2 = number_tp(1.0) - e2;
    if (mpfr_zero_p(one_e2.get()))
        return {number_tp(1.0) / number_tp(12.0), e / number_tp(4.0)};
    number_tp artanh;
    mpfr_atanh(artanh.get(), e.get(), MPFR_RNDN);
    const number_tp R = artanh - e - e * e2 / number_tp(3.0);
    return {(e2 + e2 * e2) / number_tp(24.0) + one_e2 * one_e2 * R / (number_tp(8.0) * e * e2),
            (e + number_tp(2.0) * e * e2) / number_tp(12.0) + one_e2 * e / number_tp(8.0)
                - one_e2 * (e2 + number_tp(3.0)) * R / (number_tp(8.0) * e2 * e2)};
}

TEST(certify_enclosures, h_over_points_and_intervals)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    int failures = 0;
    const auto check = [&](interval_tp e, double at) {
        const certify::h_range_tp range = certify::h_range(e);
        const exact_h_tp exact = exact_h(at);
        if ((!holds(range.h, exact.h) || !holds(range.dh, exact.dh)) && ++failures <= 5)
            ADD_FAILURE() << "e " << shown(e) << " at " << at << ": h " << shown(range.h) << " exact "
                          << static_cast<double>(exact.h.value()) << ", h' " << shown(range.dh) << " exact "
                          << static_cast<double>(exact.dh.value());
    };
    for (long i = 0; i < point_count; ++i) {
        // Points, where the enclosure is narrowest, most often near |e| = 1/2
        // (where the closed form takes over) and near 1.
        double e = unit(random);
        if (i % 3 == 1)
            e = std::copysign(0.5 + std::ldexp(unit(random), -static_cast<int>(random() % 50)), e);
        if (i % 3 == 2)
            e = std::copysign(1 - std::ldexp(std::fabs(unit(random)), -static_cast<int>(random() % 53)), e);
        check(interval_tp::point(e), e);
        // An interval around it, and a point inside.
        const double other = std::clamp(e + std::ldexp(unit(random), -static_cast<int>(random() % 40)), -1.0, 1.0);
        const interval_tp range{std::min(e, other), std::max(e, other)};
        check(range, range.lo + (range.hi - range.lo) * std::fabs(unit(random)));
    }
    for (double e : {-1.0, 1.0, 0.0, 0.5, -0.5, std::nextafter(0.5, 1.0), std::nextafter(0.5, 0.0), 1e-300})
        check(interval_tp::point(e), e);
    EXPECT_EQ(failures, 0);
}

// The enclosures of h and h' cover the error their long-double evaluation
// may have (within 2^-56, the margin's reason): every exact value's
// neighbourhood of 2^-57 lies inside, at points from e = 0.3 to 1, where the
// doubles' own rounding leaves less room than that (a unit in the last place
// of h is at most 2^-57 for |e| < 0.9). Without the margins this fails.
TEST(certify_enclosures, h_covers_its_evaluation_error)
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> unit(0.3, 1);
    const number_tp room(0x1p-57);
    int failures = 0;
    for (int i = 0; i < 2000; ++i) {
        const double e = (i % 2 ? -1 : 1) * unit(random);
        const certify::h_range_tp range = certify::h_range(interval_tp::point(e));
        const exact_h_tp exact = exact_h(e);
        const auto covers = [&](interval_tp r, const number_tp& x) {
            return mpfr_cmp_d((x - room).get(), r.lo) >= 0 && mpfr_cmp_d((x + room).get(), r.hi) <= 0;
        };
        if ((!covers(range.h, exact.h) || !covers(range.dh, exact.dh)) && ++failures <= 5)
            ADD_FAILURE() << "e " << e << ": h " << shown(range.h) << ", h' " << shown(range.dh)
                          << " leave less than 2^-57 around the exact values";
    }
    EXPECT_EQ(failures, 0);
}

// A random box: each side of width 2^-k (k up to 40, about 1e-12) times
// pi/2, the whole side or a point; now and then pushed onto a face of the
// domain.
certify::box_tp random_box(std::mt19937_64& random)
{
    const certify::box_tp domain = certify::whole_domain();
    const double top = domain[0].hi;
    std::uniform_real_distribution<double> unit(0, 1);
    certify::box_tp box;
    for (interval_tp& side : box) {
        const int k = static_cast<int>(random() % 43);
        const double width = k == 41 ? top : (k == 42 ? 0 : std::ldexp(top, -k));
        double lo = unit(random) * (top - width);
        if (random() % 8 == 0)
            lo = 0;
        if (random() % 8 == 0)
            lo = top - width;
        side = {lo, std::min(top, lo + width)};
    }
    return box;
}

TEST(certify_enclosures, s_and_vp_over_boxes)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    int failures = 0;
    for (long i = 0; i < point_count / 4; ++i) {
        certify::box_tp box = random_box(random);
        if (i % 4 == 0)  // a point, where the enclosures are narrowest
            for (interval_tp& side : box)
                side = interval_tp::point(side.lo);
        const certify::enclosure_tp with_gradient = certify::enclose(box);
        const certify::values_tp values = certify::enclose_values(box);
        for (int p = 0; p < 4; ++p) {
            number_tp u[4];
            for (std::size_t j = 0; j < 4; ++j) {
                // Corners first, then points inside.
                const double t = p == 0 ? 0 : (p == 1 ? 1 : unit(random));
                u[j] = number_tp(box[j].lo + t * (box[j].hi - box[j].lo));
            }
            const reduced_oracle::exact_reduced_tp exact = reduced_oracle::exact_reduced(u);
            const bool inside = holds(with_gradient.s, exact.s) && holds(with_gradient.vp, exact.vp)
                                && holds(values.s, exact.s) && holds(values.vp, exact.vp);
            if (!inside && ++failures <= 5)
                ADD_FAILURE() << "box " << i << ": s " << shown(with_gradient.s) << " vp "
                              << shown(with_gradient.vp) << " exact s "
                              << static_cast<double>(exact.s.value()) << " vp "
                              << static_cast<double>(exact.vp.value());
        }
    }
    EXPECT_EQ(failures, 0);
}

// s*'s cancelled form holds MPFR's s* over boxes near where s* vanishes
// (theta_a, theta_b -> 0, and the surface theta_a = theta_b, phi_0 = phi_1)
// and anywhere, and is far narrower than the usual form near them: what it
// is for.
TEST(certify_enclosures, cancelled_form_of_s)
{
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> unit(0, 1);
    int failures = 0;
    long narrower = 0, near = 0;
    for (long i = 0; i < point_count / 8; ++i) {
        certify::box_tp box = random_box(random);
        const int kind = static_cast<int>(i % 3);
        const double width = std::ldexp(1.0, -static_cast<int>(4 + random() % 40));
        if (kind > 0) {
            // A box of the given width at a distance of about its width
            // from theta = 0 (kind 1) or from the surface (kind 2).
            const double theta = kind == 1 ? width * unit(random) : unit(random) * 0.7, phi = unit(random) * 1.4;
            const double offsets[4] = {0, width * unit(random), 0, width * unit(random)};
            for (std::size_t j = 0; j < 4; ++j) {
                const double lo = (j < 2 ? theta : phi) + offsets[j];
                box[j] = {lo, lo + width};
            }
        }
        certify::box_sin_cos_tp ranges;
        for (std::size_t j = 0; j < 4; ++j)
            ranges[j] = certify::sin_cos_range(box[j]);
        const interval_tp cancelled = certify::s_cancelled(ranges);
        if (kind > 0) {
            ++near;
            narrower += cancelled.width() * 4 < certify::enclose_values(box).s.width();
        }
        for (int p = 0; p < 4; ++p) {
            number_tp u[4];
            for (std::size_t j = 0; j < 4; ++j) {
                const double t = p == 0 ? 0 : (p == 1 ? 1 : unit(random));
                u[j] = number_tp(box[j].lo + t * (box[j].hi - box[j].lo));
            }
            const number_tp exact = reduced_oracle::exact_reduced(u).s;
            if (!holds(cancelled, exact) && ++failures <= 5)
                ADD_FAILURE() << "box " << i << " (kind " << kind << "): cancelled s " << shown(cancelled)
                              << " exact " << static_cast<double>(exact.value());
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(narrower, near * 9 / 10) << "of " << near << " boxes near the zeros of s*";
}

// The gradients' enclosures hold MPFR's central differences (step 2^-100) at
// points of the box.
TEST(certify_enclosures, gradients_over_boxes)
{
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> unit(0, 1);
    const number_tp step(0x1p-100);
    int failures = 0;
    for (long i = 0; i < point_count / 40; ++i) {
        const certify::box_tp box = random_box(random);
        const certify::enclosure_tp e = certify::enclose(box);
        number_tp u[4];
        for (std::size_t j = 0; j < 4; ++j)
            u[j] = number_tp(box[j].lo + unit(random) * (box[j].hi - box[j].lo));
        for (std::size_t j = 0; j < 4; ++j) {
            number_tp up[4] = {u[0], u[1], u[2], u[3]}, down[4] = {u[0], u[1], u[2], u[3]};
            up[j] = up[j] + step;
            down[j] = down[j] - step;
            const auto e_up = reduced_oracle::exact_reduced(up), e_down = reduced_oracle::exact_reduced(down);
            const number_tp ds = (e_up.s - e_down.s) / (number_tp(2.0) * step);
            const number_tp dvp = (e_up.vp - e_down.vp) / (number_tp(2.0) * step);
            // The difference is within 1e-40 of the derivative: far inside any
            // enclosure that holds it, unless the derivative sits on an end.
            if ((!holds(e.ds[j], ds) || !holds(e.dvp[j], dvp)) && ++failures <= 5)
                ADD_FAILURE() << "box " << i << " d/du_" << j << ": ds " << shown(e.ds[j]) << " exact "
                              << static_cast<double>(ds.value()) << ", dvp " << shown(e.dvp[j]) << " exact "
                              << static_cast<double>(dvp.value());
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
