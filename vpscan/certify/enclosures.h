// Enclosures of the reduced problem (model/reduced-problem.h) over a box
// of angles: intervals that hold s* (the least s over gamma), vp and their
// gradients at every point of the box, in outward-rounded interval
// arithmetic. What they rest on, besides the basic operations and the square
// root (IEEE, correctly rounded):
//  - sin and cos of the box's ends from model::sin_cos_of, within 2^-62 of
//    the exact values (tests/vpscan/model/frontier-figures-test.cpp), widened by
//    2^-60; sin grows and cos falls on [0, pi/2], so the ends give the range.
//  - h and h' of the ends of e's range from model::h_of, within 2^-56,
//    widened by 2^-54; h is even and grows with |e|, h' is odd and grows.
//  - e's range from x^2 and y^2 by monotony: e = (x^2 - y^2) / (x^2 + y^2)
//    grows with x^2 and falls with y^2.
// Where x^2 + y^2 or R = sqrt(B^2 + C^2) may vanish, the quotients that
// would divide by them are replaced by their a priori ranges (e, B / R and
// C / R in [-1, 1], t / sigma in [0, 1]), so every enclosure stays finite.
#pragma once

#include "vpscan/certify/interval.h"

#include <array>

namespace certify {

using box_tp = std::array<interval_tp, 4>;  // theta_a, theta_b, phi_0, phi_1

struct values_tp {
    interval_tp s, vp;
};

struct enclosure_tp {
    interval_tp s, vp;
    std::array<interval_tp, 4> ds, dvp;
};

// The enclosure of sin and cos over an interval of [0, pi/2] (its upper end
// may pass pi/2 by a rounding: sin's range then reaches 1).
struct sin_cos_range_tp {
    interval_tp sin, cos;
};
sin_cos_range_tp sin_cos_range(interval_tp angle);
// At one angle; and over an interval from the values at its ends, which a
// box's halves share with it (the new end of each half is the box's centre).
sin_cos_range_tp sin_cos_at(double angle);
sin_cos_range_tp sin_cos_over(interval_tp angle, const sin_cos_range_tp& at_lo, const sin_cos_range_tp& at_hi);
using box_sin_cos_tp = std::array<sin_cos_range_tp, 4>;

// s* and vp over the box (the natural interval extension).
values_tp enclose_values(const box_tp& box);

// s*, vp and their gradients over the box; or from the ranges of sin and cos
// of its sides (sin_cos_over), which is all the formulas need of it.
enclosure_tp enclose(const box_tp& box);
enclosure_tp enclose(const box_sin_cos_tp& ranges);
values_tp enclose_values(const box_sin_cos_tp& ranges);

// s* over the box in its cancelled form (docs/design.md, "The cancelled
// form"), a sum of small terms where s* vanishes:
//   s* = (Delta - d (z_0 - z_1)) / 6 + sum_m c_m sigma_m h(e_m),
//   Delta = R_0 + R_1 - R = 4 kappa^2 / (R_0 + R_1 + R) in [0, 2 min(R_0, R_1)],
// R_m = z x^2 + (1 - z) y^2 of branch m, d = x_0^2 - y_0^2, c_m = 1 - 6 z (1 - z),
// kappa = x_0 y_1 sin phi_0 cos phi_1 - x_1 y_0 sin phi_1 cos phi_0. The same
// number as enclose's s* (sin^2 + cos^2 = 1 makes the difference), so the
// two enclosures may be intersected; this one is far narrower near the
// surface theta_a = theta_b, phi_0 = phi_1 and near theta_a = theta_b = 0.
interval_tp s_cancelled(const box_sin_cos_tp& ranges);

// h and h' over an interval of e in [-1, 1].
struct h_range_tp {
    interval_tp h, dh;
};
h_range_tp h_range(interval_tp e);
// h'' over an interval of e (infinite where it reaches e^2 = 1).
interval_tp h_second_range(interval_tp e);

// The whole domain, [0, pi/2]^4 (pi/2 rounded up).
box_tp whole_domain();

}  // namespace certify
