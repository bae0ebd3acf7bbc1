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

// Whether the second derivative across the surface is positive definite
// over the hull of the box and its projection.
bool convex_across_surface(const point_tp& lo, const point_tp& hi);

}  // namespace check
