// The second-order (Taylor) form of F = s* + lambda vp (vpscan/certify/
// taylor.h) against MPFR: over boxes near the refined points of bins from
// low vp to near the top, the bifurcation at vp = 0.0155 included, and over
// random boxes of the domain, from 2^-5 wide (the widest the search gives
// it) down to 2^-30, the form's interval holds MPFR's F at the box's corners
// and at random points. The same form without its Hessian term (a mutant)
// must be caught, and near the minimiser the form must beat the first-order
// mean-value form, which is what it is for.
#include "vpscan/certify/certify-rows.h"
#include "vpscan/certify/convexity.h"
#include "vpscan/certify/taylor.h"

#include "tests/vpscan/exact-reduced.h"
#include "tests/vpscan/fixed-grid-rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using certify::interval_tp;
using mpfr_number::number_tp;

struct tally_tp {
    int boxes = 0, points = 0, outside = 0, mutant_outside = 0;
};

// MPFR's F at u inside or outside the interval (its ends are doubles).
bool outside(const number_tp& F, interval_tp form)
{
    return mpfr_cmp_d(F.get(), form.lo) < 0 || mpfr_cmp_d(F.get(), form.hi) > 0;
}

// The box's form and its mutant against MPFR at the 16 corners and at
// random points.
void try_box(const certify::box_tp& box, double lambda, std::mt19937_64& random, tally_tp& tally)
{
    certify::box_tp centre, offset;
    for (std::size_t j = 0; j < 4; ++j) {
        centre[j] = interval_tp::point(box[j].mid());
        offset[j] = box[j] - centre[j];
    }
    const certify::enclosure_tp at_centre = certify::enclose(centre);
    const certify::second_order_tp over = certify::enclose_second_order(box);
    const interval_tp form = certify::taylor_form(at_centre, over, offset, lambda);
    if (!certify::is_finite(over.s) || !certify::is_finite(over.vp)) {
        // Not known twice differentiable there (a face of the domain, or
        // R = 0 in the box): the form says nothing.
        EXPECT_TRUE(form.lo == -INFINITY && form.hi == INFINITY);
        return;
    }
    ++tally.boxes;
    certify::second_order_tp flat = over;  // the mutant: no Hessian term
    for (interval_tp& h : flat.s.H)
        h = {0, 0};
    for (interval_tp& h : flat.vp.H)
        h = {0, 0};
    const interval_tp mutant = certify::taylor_form(at_centre, flat, offset, lambda);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 40; ++i) {
        number_tp u[4];
        for (std::size_t j = 0; j < 4; ++j)
            u[j] = number_tp(i < 16 ? ((i >> j) & 1 ? box[j].hi : box[j].lo)
                                    : box[j].lo + unit(random) * box[j].width());
        const reduced_oracle::exact_reduced_tp e = reduced_oracle::exact_reduced(u);
        const number_tp F = e.s + number_tp(lambda) * e.vp;
        ++tally.points;
        tally.outside += outside(F, form);
        tally.mutant_outside += outside(F, mutant);
    }
}

certify::box_tp box_near(const certify::point_tp& x0, double width, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    certify::box_tp box;
    for (std::size_t j = 0; j < 4; ++j) {
        const double lo = std::clamp(x0[j] + 4 * width * unit(random), 0.0, model::right_angle - width);
        box[j] = {lo, lo + width};
    }
    return box;
}

class taylor_form : public testing::TestWithParam<std::size_t> {};

TEST_P(taylor_form, holds_mpfr_near_the_refined_point)
{
    const std::size_t k = GetParam();
    const frontier::row_tp& row = *fixed_grid::refined_rows()[k];
    const certify::point_tp x0 = certify::fundamental_image(model::angles_of(row.family, row.c));
    const double lambda = certify::multiplier_of(row);
    std::mt19937_64 random(k);
    tally_tp tally;
    for (int p = 5; p <= 30; p += 5)
        for (int i = 0; i < 4; ++i)
            try_box(box_near(x0, std::ldexp(1.0, -p), random), i % 2 ? lambda : 0, random, tally);
    EXPECT_GT(tally.boxes, 12) << "bin " << k;
    EXPECT_EQ(tally.outside, 0) << "of " << tally.points << " points, bin " << k;
    EXPECT_GT(tally.mutant_outside, 0) << "the test does not see a form without its Hessian term";
}

INSTANTIATE_TEST_SUITE_P(bins, taylor_form, testing::Values(0, 15, 40, 70, 78));

TEST(taylor_form, holds_mpfr_over_random_boxes)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    tally_tp tally;
    for (int i = 0; i < 60; ++i) {
        const certify::point_tp p = {0.05 + 1.45 * unit(random), 0.05 + 1.45 * unit(random),
                                     0.05 + 1.45 * unit(random), 0.05 + 1.45 * unit(random)};
        try_box(box_near(p, std::ldexp(1.0, -5 - i % 12), random), i % 3 == 0 ? 0 : 2 * unit(random), random,
                tally);
    }
    EXPECT_GT(tally.boxes, 40);
    EXPECT_EQ(tally.outside, 0) << "of " << tally.points << " points";
    EXPECT_GT(tally.mutant_outside, 0);
}

// Where the search uses it: a box 2^-10 wide at some distance from the
// refined point of the bifurcation's bin, along the direction where s* is
// flattest, whose first-order bound lies below the bin's least s and the
// form's above it.
TEST(taylor_form, beats_the_first_order_form_near_the_minimiser)
{
    const std::size_t k = 15;
    const frontier::row_tp& row = *fixed_grid::refined_rows()[k];
    const certify::point_tp x0 = certify::fundamental_image(model::angles_of(row.family, row.c));
    const double lambda = certify::multiplier_of(row), w = 0x1p-10;
    certify::box_tp box, centre, offset;
    for (std::size_t j = 0; j < 4; ++j) {
        const double at = x0[j] + (j >= 2 ? 0.02 : 0);  // phi_0 + phi_1: the flat direction
        box[j] = {at - w / 2, at + w / 2};
        centre[j] = interval_tp::point(box[j].mid());
        offset[j] = box[j] - centre[j];
    }
    const certify::enclosure_tp over = certify::enclose(box), at_centre = certify::enclose(centre);
    const interval_tp l = interval_tp::point(lambda);
    interval_tp first = at_centre.s + l * at_centre.vp;
    for (std::size_t j = 0; j < 4; ++j)
        first = first + (over.ds[j] + l * over.dvp[j]) * offset[j];
    const double second = certify::taylor_form(at_centre, certify::enclose_second_order(box), offset, lambda).lo;
    const double least = row.s + lambda * row.vp;  // about the least F near x0
    EXPECT_LT(first.lo, least);
    EXPECT_GT(second, least);
}

}  // namespace
