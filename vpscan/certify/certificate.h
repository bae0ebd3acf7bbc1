// One bin's certificate: a proven lower bound on s over every configuration
// of the three families whose vp lies in the bin, by branch and bound over
// the reduced problem's angles.
//
// A box of angles is dropped when its vp enclosure misses the bin, or when
// a lower bound of s* over its points in the bin is at least U - EPS, U the
// bin's refined least s. The lower bounds: s*'s own enclosure, and the
// Lagrangian L = s* + lambda (vp - v_top) for lambda >= 0 and v_top the
// least of the bin's upper end and the box's largest vp, so that L <= s*
// wherever the box meets the bin; each by the natural extension and by the
// mean-value form (value at the centre plus interval gradient times the
// box's offsets), the better one taken. lambda is the refined point's
// multiplier, and the one the box's own gradients suggest (the tangent of
// the frontier where the box is, which closes the gap that a single lambda
// leaves where the frontier is concave). A box that cannot be dropped is
// halved along the angle of largest |dL/du_j| times width_j.
//
// When every box is dropped, every point of the bin has s at least the
// least bound of the dropped boxes: that is s_lower, and it is at least
// U - EPS. A point of the bin whose s is proven below U - EPS refutes the
// claim.
//
// The walk to EPS is depth first, so a walk cut short has proven its boxes
// in preorder up to a stack of large unexplored halves, whose bounds are
// poor (s* of a quarter of the domain). A bin whose walk runs out of its
// share of the budget (boxes_to_epsilon) spends the rest on a ladder of
// coarser gaps, 1e-2, 1e-3, ... down to 10 EPS, each stage a walk over those
// open boxes to its gap: s_lower is then the least of the walk's drops and
// of the best finished stage's, at least U - that stage's gap. Without a finished stage (a budget too small for
// even 1e-2), s_lower is the least bound of the dropped boxes and of those
// still open.
//
// The budget is counted in boxes evaluated, over the walk and the ladder,
// so that a bin's outcome and bound are the same on every machine, for any
// thread count and after any resume: a walk to EPS that ends within its
// share N ends alike under any limit whose share is N or more (the limit is
// looked at before each box is evaluated), and one that does not is cut at
// exactly its N-th box, its ladder then the same under the same limit. A
// wall-clock deadline, when given, and the stop flag are looked at every
// few hundred boxes.
#pragma once

#include "vpscan/certify/proof-tree.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace certify {

struct bin_claim_tp {
    long double vp_low, vp_high;  // the bin's vp range, as the bin rule draws it
    double s_upper;          // U, the refined least s
    double epsilon;          // the gap to prove, > 0
    double lambda;           // the refined point's multiplier, >= 0
    // The refined point's angles (model/reduced-problem.h), where the
    // second-order leaves are built; none: first-order bounds only.
    std::optional<std::array<double, 4>> point = std::nullopt;
    // The bin that holds vp = 1/12 (U = 0, the equal-index family's value
    // there): prove s* >= 0 itself, boxes dropped at bound 0 and near the
    // surface where s* vanishes by surface.h.
    bool nonnegative = false;
};

enum class outcome_tp {
    certified,      // s_lower >= U - EPS over the whole domain
    not_within,     // finished, but boxes too small to split held it below
    out_of_time,    // the deadline passed: s_lower is the bound so far
    refuted,        // a point of the bin has s below U - EPS
    out_of_boxes,   // the box budget ran out: s_lower is the bound the ladder reached
    stopped,        // the stop flag was set: no result, never saved nor written
};

struct certificate_tp {
    double s_lower;
    outcome_tp outcome;
    std::int64_t boxes;  // boxes evaluated
};

struct budget_tp {
    std::int64_t box_limit = 0;  // boxes the bin may evaluate in all; 0: none
    // Only --certify-seconds sets it: the outcome then depends on the clock.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::atomic<std::int64_t>* boxes_done = nullptr;  // counts for the progress, if given
    const std::atomic<bool>* stop = nullptr;          // set from outside: end as stopped
};

// The share of a bin's box limit that the walk to EPS may evaluate, four
// fifths; the rest is for the ladder that bounds what it left open.
std::int64_t boxes_to_epsilon(std::int64_t box_limit);

// With `proof`, the search's final partition of the domain is left there
// (proof-tree.h): the leaves' reasons and bounds are those the search used.
certificate_tp certify_bin(const bin_claim_tp& claim, const budget_tp& budget, bin_proof_tp* proof = nullptr);

}  // namespace certify
