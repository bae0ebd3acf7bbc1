// The second-order leaves of a bin's proof: a box on which
//   G(u) = s*(u) + lambda (vp(u) - v_hi) + mu (vp(u) - v_hi)(vp(u) - v_lo)
// is convex, with lambda, mu >= 0 and v_lo, v_hi the bin's ends widened by
// the search's margin. On the bin v_lo <= vp <= v_hi, so both added terms
// are <= 0 and G <= s* there. Where G is convex on the box X (its Hessian
// positive definite at every point of X), it lies above its tangent plane
// at any point p of X, so for every u in X in the bin
//   s*(u) >= G(u) >= G(p) + sum_j dG/du_j(p) (u_j - p_j)
//         >= lo( G([p]) + sum_j [dG/du_j(p)] (X_j - p_j) ),
// the last in interval arithmetic with the point enclosures of s*, vp and
// their gradients at p (enclosures.h): the leaf's bound.
//
// Convexity: the interval Hessian of G over X,
//   H = H(s*) + (lambda + mu (2 vp - v_hi - v_lo)) H(vp) + 2 mu grad vp grad vp^T,
// each part enclosed over X (second-order.h, and vp's range), is brought by a
// congruence Q (a matrix of doubles, exact) to K = Q^T H Q, with the rank-one
// part formed as 2 mu (Q^T grad vp)(Q^T grad vp)^T, and K is tested for strict
// diagonal dominance with a positive diagonal (Gershgorin): lo(K_kk) >
// sum over l != k of |K_kl|, every sum rounded up. Every symmetric matrix in
// K is then positive definite, so is Q^T (Hessian at u) Q for every u in X
// (inclusion monotony), and with Q nonsingular so is the Hessian itself.
// Q only makes the test succeed; nothing rests on it: Q = V Lambda^(-1/2)
// from the eigenvectors of G's Hessian at the bin's refined point, so that
// K is near the identity on small boxes around it.
//
// lambda and mu: the refined point x0 satisfies grad s* + lambda* grad vp = 0
// (lambda* its multiplier) with vp(x0) at the bin's upper end, where
// grad G = grad s* + (lambda + mu (v_hi - v_lo)) grad vp; lambda = lambda* -
// mu (v_hi - v_lo) makes it vanish there, and mu adds 2 mu grad vp grad vp^T
// to the Hessian, which makes it positive definite across the bin's surface
// where the frontier is concave (the tangent part is the Lagrangian's reduced
// Hessian, positive definite at a strict minimum). mu is the least power of
// two below lambda* / (v_hi - v_lo) for which the smallest eigenvalue of G's
// Hessian at x0 is at least half the best one found (a larger mu widens the
// interval Hessians for nothing).
#pragma once

#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/second-order.h"

#include <array>
#include <optional>

namespace certify {

using point_tp = std::array<double, 4>;

class convexity_tp {
public:
    // From the refined point (in the region the symmetries leave), its
    // multiplier and the bin's widened ends; none where G's Hessian is not
    // positive definite at the point for any mu (nothing to gain).
    static std::optional<convexity_tp> for_bin(const point_tp& x0, double lambda_star, double v_lo, double v_hi);

    // Whether G's Hessian is positive definite over the box (its sides'
    // sin and cos ranges, and vp's range over it).
    bool convex_over(const box_sin_cos_tp& ranges, interval_tp vp) const;
    // The tangent plane's least value over the box, at p in the box.
    double tangent_bound(const box_tp& box, const point_tp& p) const;

    const point_tp& point() const { return x0_mb; }
    double lambda() const { return lambda_mb; }
    double mu() const { return mu_mb; }

private:
    point_tp x0_mb{};
    double lambda_mb = 0, mu_mb = 0, v_lo_mb = 0, v_hi_mb = 0;
    std::array<std::array<double, 4>, 4> Q_mb{};  // the congruence, Q[i][k]
};

// G's Hessian at a point, in long double, and its smallest eigenvalue
// (Jacobi rotations); what for_bin chooses mu and Q from.
using matrix_tp = std::array<std::array<long double, 4>, 4>;
matrix_tp hessian_of_G(const second_order_point_tp& at, long double lambda, long double mu, long double v_lo,
                       long double v_hi);
struct eigen_tp {
    std::array<long double, 4> values;
    matrix_tp vectors;  // vectors[i][k]: component i of the k-th
};
eigen_tp eigen_of(matrix_tp m);

// The point of the region that the symmetries leave (theta_a <= theta_b,
// theta_a + theta_b <= pi/2) equivalent to u.
point_tp fundamental_image(point_tp u);

}  // namespace certify
