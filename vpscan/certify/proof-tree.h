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

enum class leaf_reason_tp : std::uint8_t {
    symmetry,    // wholly outside theta_a <= theta_b, theta_a + theta_b <= pi/2
    vp_outside,  // the box's vp enclosure misses the bin
    bound,       // s* (lambda = 0) or L = s* + lambda (vp - v_top) is >= bound on the box
    convex,      // G = s* + lambda (vp - v_hi) + mu (vp - v_hi)(vp - v_lo) is convex on
                 // the box, and its tangent plane at x0 is >= bound on the box
    open,        // not settled when the budget ran out: bound is what is known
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
};

}  // namespace certify
