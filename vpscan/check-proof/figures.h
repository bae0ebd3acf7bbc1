// s* (the least s over gamma) and vp of the reduced problem, over a box of
// the four angles or at a point, in MPFI's intervals, written from the formulas
// of docs/design.md ("The numerical model", "The continuous frontier"):
//   a_0 = sin theta_a, a_1 = cos theta_a, b_0 = sin theta_b, b_1 = cos theta_b,
//   beta_m = z_m = sin^2 phi_m; per branch x = a_m, y = b_m, z = z_m:
//   P = sigma/6 + d (2z - 1)/4 + (1 - 6z(1 - z)) sigma h(d / sigma),
//   sigma = x^2 + y^2, d = x^2 - y^2, h(e) = sum_k e^2k / ((2k-1)(2k+1)(2k+3)),
//   T = t^2 / (2 sigma), t = z x^2 + (1 - z) y^2, vp = sum_m P - T,
//   A = sum_m 2 y^2 (1 - z) + z x^2, B = sum_m z x^2 - y^2 (1 - z),
//   C = sum_m 2 x y sqrt(z (1 - z)),  R = sqrt(B^2 + C^2),
//   s* = 1/3 + P_0 + P_1 - (A + (B + R)/2) / 3,
// its value intersected with the same s* in its cancelled form (figures.cpp).
#pragma once

#include "vpscan/check-proof/jets.h"

namespace check {

using point_tp = std::array<double, n_angles>;

struct box_tp {
    point_tp lo, hi;
};

// The box's centre, each side's lo + (hi - lo) / 2 in binary64.
inline point_tp centre(const box_tp& box)
{
    point_tp c;
    for (std::size_t j = 0; j < n_angles; ++j)
        c[j] = box.lo[j] + (box.hi[j] - box.lo[j]) / 2;
    return c;
}

// The box cut along angle j at x: its part with that angle in [lo, x], and
// its part in [x, hi].
inline std::array<box_tp, 2> halves(const box_tp& box, std::size_t j, double x)
{
    std::array<box_tp, 2> r{box, box};
    r[0].hi[j] = r[1].lo[j] = x;
    return r;
}

// v + sum_j d_j (X_j - x_j) over the box, with v the value at its point x
// and d the derivatives over it: the mean-value form.
inline interval_tp mean_value(const interval_tp& v, const std::array<interval_tp, n_angles>& d, const box_tp& box,
                              const point_tp& x)
{
    interval_tp sum = v;
    for (std::size_t j = 0; j < n_angles; ++j)
        sum = sum + d[j] * (interval_tp::hull(box.lo[j], box.hi[j]) - interval_tp(x[j]));
    return sum;
}

struct figures_tp {
    jet_tp s, vp;
};

// Over the box [lo, hi] (each side within [0, pi/2 + 2^-52]) with the
// derivatives over it; with lo == hi and derivatives false, at a point.
figures_tp figures_over(const point_tp& lo, const point_tp& hi, bool derivatives);

// s* and vp with their gradients and Hessians over the box; smooth false
// (and nothing else set) where they may fail to be twice differentiable on
// it: where some x^2 or y^2 may vanish (then sigma or e's distance from
// +-1 may), or B^2 + C^2 may (the root R).
struct second_order_tp {
    hessian_jet_tp s, vp;
    bool smooth = false;
};
second_order_tp second_order_over(const point_tp& lo, const point_tp& hi);

// h, h' and, with `second`, h'' at an exact e in [-1, 1] (h'' for |e| < 1).
std::array<interval_tp, 3> h_values(double e, bool second);

}  // namespace check
