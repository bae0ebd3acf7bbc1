// One bin's proof as certify_bin leaves it: the partition of the search
// domain (whole_domain(), the four angles) as a tree of splits written in
// preorder, and for each leaf the reason it holds nothing below the bound.
// A split halves its box at `at` along `angle`: the first child is the part
// with that angle in [lo, at], the second [at, hi]; each child's subtree
// follows in preorder. Every number is the double the search used, so a
// checker re-evaluates exactly the boxes the search dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace certify {

// What each leaf's bound means, for a box X of the tree; v_lo, v_hi are the
// bin's ends widened by 2^-50 (as the search drops boxes), a point of the
// bin has v_lo <= vp <= v_hi, and every bound is on s* over X's points in
// the bin (the reduced problem: the least s over gamma, which covers the
// equal-gamma and crossed families):
//  - symmetry: X lies wholly outside theta_a <= theta_b, theta_a + theta_b <=
//    pi/2 (pi/2 rounded up); every point has an image inside with the same s*, vp.
//  - vp_outside: vp over X misses [v_lo, v_hi].
//  - bound: lambda = 0: s* >= bound on X. lambda > 0: L = s* + lambda (vp - v_top)
//    >= bound on X, v_top = min(v_hi, the largest vp over X) (L <= s* where vp <=
//    v_top, which holds on X's points in the bin).
//  - convex: G = s* + lambda (vp - v_hi) + mu (vp - v_hi)(vp - v_lo) (lambda,
//    mu >= 0; G <= s* on the bin) has a positive definite Hessian at every
//    point of X, and x0 is a point of X with
//        G(x0) + sum_j dG/du_j(x0) (X_j - x0_j) >= bound
//    (the least of that linear function over X), which G's tangent plane at
//    x0 being below G on X makes a bound of G, hence of s*, on X's bin points.
//  - surface: s* >= 0 on X, bound = 0: over the hull of X and its projection
//    on the surface theta_a = theta_b, phi_0 = phi_1 (the box of
//    certify/surface.h), s*'s second derivative across the surface,
//    (p, q) = (theta_a - theta_b, phi_0 - phi_1), is positive definite, and
//    s* and its derivatives in p and q vanish on the surface (a lemma); the
//    proof of the bin that holds vp = 1/12, whose target is s >= 0.
//  - open: not settled when the budget ran out; bound (with lambda, as a
//    `bound` leaf) holds on an ancestor of X, so on X.
enum class leaf_reason_tp : std::uint8_t {
    symmetry,
    vp_outside,
    bound,
    convex,
    open,
    surface,
};

struct proof_node_tp {
    bool split = false;
    std::uint8_t angle = 0;              // split: the angle halved (0..3)
    double at = 0;                       // split: where
    leaf_reason_tp reason = leaf_reason_tp::open;  // leaf
    double bound = 0;                    // leaf (bound, convex, open): the lower bound
    double lambda = 0;                   // bound, convex: the multiplier (>= 0)
    double mu = 0;                       // convex: the weight of the bin's quadratic
    std::array<double, 4> x0{};          // convex: the point of tangency, in the box
};

struct bin_proof_tp {
    std::vector<proof_node_tp> nodes;  // preorder; empty: not recorded
    // The claim's point: U is s at these angles (its row's), so a checker
    // can see that U is reached. None for the equal-index family's row.
    bool has_witness = false;
    std::array<double, 4> witness{};
};

}  // namespace certify
