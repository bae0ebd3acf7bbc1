// The second-order leaves' arguments (docs/design.md, "The certified
// frontier"), over a box [lo, hi] of the angles:
//  - convex: G = s* + lambda (vp - v_hi) + mu (vp - v_hi)(vp - v_lo) has a
//    positive definite Hessian at every point of the box,
//      H(G) = H(s*) + (lambda + mu (2 vp - v_hi - v_lo)) H(vp) + 2 mu grad vp grad vp^T;
//  - across the surface theta_a = theta_b, phi_0 = phi_1: s*'s second
//    derivative along p = theta_a - theta_b, q = phi_0 - phi_1 is positive
//    definite over the hull of the box and its projection on the surface.
#pragma once

#include "vpscan/check-proof/figures.h"

#include <optional>

namespace check {

// Whether every symmetric matrix in S + c g g^T is positive definite (S the
// lower triangle of an interval matrix, c >= 0).
bool positive_definite(const std::array<interval_tp, 10>& S, const std::array<interval_tp, n_angles>& g,
                       const interval_tp& c);

// Whether G is convex on the box, halving it up to `halvings` times where
// one test falls short (a Hessian positive definite at every point of each
// piece is so at every point of the box).
bool convex_over(const point_tp& lo, const point_tp& hi, double lambda, double mu, const interval_tp& v_lo,
                 const interval_tp& v_hi, int halvings);

// F = s* + lambda vp over the box by its second-order form: with c the
// centre and R = [lo, hi] - c, Taylor's theorem with the Lagrange remainder
// along the segment from c to each point u of the box gives
//   F(u) in F(c) + sum_j dF/du_j(c) R_j + sum_j H_jj R_j^2 / 2 + sum_{j<k} H_jk R_j R_k,
// H the interval Hessian over the box. None where F may not be twice
// differentiable on the box.
std::optional<interval_tp> second_order_form(const point_tp& lo, const point_tp& hi, const point_tp& c,
                                             const interval_tp& lambda);

// Whether the second derivative across the surface is positive definite
// over the hull of the box and its projection.
bool convex_across_surface(const point_tp& lo, const point_tp& hi);

}  // namespace check
