#include "vpscan/certify/certificate.h"

#include "vpscan/certify/convexity.h"
#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/interval.h"
#include "vpscan/certify/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace certify {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// The largest angle of the domain that is certainly not beyond pi/2, and
// the least that is certainly beyond it.
constexpr double right_angle = 1.5707963267948966;
const double half_pi_up = next_up(right_angle);
// Boxes narrower than this in every angle are not split further: their
// bound counts as it is (then the proof may end below U - EPS).
constexpr double smallest_side = 0x1p-44;
// Boxes wider than this in some angle, or farther from the refined point
// than their width, are not tried for convexity: their interval Hessians are
// too wide to pass, and each try costs about as much as twenty boxes'
// first-order bounds.
constexpr double convex_try_width = 0x1p-7;
// Likewise for the test across the surface where s* vanishes, whose
// Hessian is over a larger box but only needs the second derivative across it.
constexpr double surface_try_width = 0x1p-3;
// How often the clock and the stop flag are looked at (the box budget is
// looked at before every box).
constexpr std::int64_t boxes_between_looks = 256;
// The bin's range is widened by this for dropping (which covers the bin
// rule's own rounding), and narrowed by it for refuting.
constexpr long double bin_margin = 0x1p-50L;

// sin and cos at both ends of every side: a box's halves take them from it
// and from its centre instead of computing them again.
struct end_values_tp {
    box_sin_cos_tp lo, hi;
};

end_values_tp end_values_of(const box_tp& box)
{
    end_values_tp ends;
    for (std::size_t j = 0; j < 4; ++j) {
        ends.lo[j] = sin_cos_at(box[j].lo);
        ends.hi[j] = sin_cos_at(box[j].hi);
    }
    return ends;
}

// A box on the depth-first stack: its bound (its own once evaluated, else
// its parent's), the values of sin and cos at its ends, whether G is known
// convex on it (then on its halves too), and once evaluated its centre's
// values and the angle to halve.
struct stacked_box_tp {
    box_tp box;
    end_values_tp ends;
    double bound = -infinity;  // the best first-order bound of an ancestor
    double lambda = 0;         // and its multiplier
    bool convex = false;
};

// The multiplier that the box's gradients suggest: minus the component of
// grad s* along grad vp, over |grad vp|^2, from the gradients' midpoints.
double local_lambda(const enclosure_tp& e)
{
    double along = 0, norm = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        const double ds = e.ds[j].mid(), dvp = e.dvp[j].mid();
        along += ds * dvp;
        norm += dvp * dvp;
    }
    const double lambda = norm > 0 ? -along / norm : 0;
    return std::isfinite(lambda) && lambda > 0 ? lambda : 0;
}

struct evaluation_tp {
    bool outside_bin = false;  // or outside the region that the symmetries leave
    bool symmetry = false;     // outside that region (then outside_bin too)
    bool refutes = false;
    double bound = -infinity;
    double lambda = 0;  // the multiplier of the bound (0: s*'s own)
    std::size_t split = 0;  // the angle to halve
    interval_tp vp{};       // vp over the box
    box_sin_cos_tp ranges{};  // sin and cos over the box's sides
};

// A convex leaf's bound and point of tangency.
struct tangent_tp {
    double bound = -infinity;
    point_tp at{};
};

class search_tp {
public:
    explicit search_tp(const bin_claim_tp& claim) : claim_mb(claim)
    {
        // Dropping needs bound >= U - EPS exactly: the threshold rounded up;
        // refuting needs s < U - EPS exactly: rounded down.
        const double difference = claim.s_upper - claim.epsilon;
        drop_at_mb = next_up(difference);
        refute_below_mb = next_down(difference);
        outer_low_mb = next_down(static_cast<double>(claim.vp_low - bin_margin));
        outer_high_mb = next_up(static_cast<double>(claim.vp_high + bin_margin));
        inner_low_mb = next_up(static_cast<double>(claim.vp_low + bin_margin));
        inner_high_mb = next_down(static_cast<double>(claim.vp_high - bin_margin));
        // The chord from the bin's upper end to vp = 1/12, where s* vanishes
        // (on the surface theta_a = theta_b, phi_0 = phi_1): near that surface
        // s* >= c (1/12 - vp) for c up to the frontier's slope at the top,
        // which is steeper than the chord where the frontier is concave, so
        // this multiplier closes the boxes between the bin and the surface,
        // which the refined point's tangent leaves open.
        const double to_top = static_cast<double>(1.0L / 12 - claim.vp_high);
        chord_lambda_mb = to_top > 0 && claim.s_upper > 0 ? claim.s_upper / to_top : 0;
        if (claim.point)
            convexity_mb = convexity_tp::for_bin(fundamental_image(*claim.point), claim.lambda, outer_low_mb,
                                                 outer_high_mb);
    }

    const std::optional<convexity_tp>& convexity() const { return convexity_mb; }

    // Whether the convexity test is worth its cost on the box: small enough
    // for the Hessian's enclosure to be tight.
    bool worth_a_convexity_test(const box_tp& box) const
    {
        if (!convexity_mb)
            return false;
        // Only near the refined point, whose Hessian the congruence fits:
        // within a few box widths of it in every angle.
        constexpr double reach = 4;
        for (std::size_t j = 0; j < 4; ++j) {
            const double width = box[j].width(), at = convexity_mb->point()[j];
            if (width > convex_try_width || at < box[j].lo - reach * width || at > box[j].hi + reach * width)
                return false;
        }
        return true;
    }

    bool worth_a_surface_test(const box_tp& box) const
    {
        if (!claim_mb.nonnegative)
            return false;
        for (const interval_tp& side : box)
            if (side.width() > surface_try_width)
                return false;
        return true;
    }

    // The best tangent plane of a box where G is convex: at the refined point
    // moved into the box, and at the box's centre.
    tangent_tp tangent(const box_tp& box) const
    {
        tangent_tp best;
        point_tp nearest, centre;
        for (std::size_t j = 0; j < 4; ++j) {
            nearest[j] = std::clamp(convexity_mb->point()[j], box[j].lo, box[j].hi);
            centre[j] = box[j].mid();
        }
        for (const point_tp& p : {nearest, centre}) {
            const double bound = convexity_mb->tangent_bound(box, p);
            if (bound > best.bound)
                best = {bound, p};
        }
        return best;
    }

    // Also leaves the centre's sin and cos in at_centre.
    evaluation_tp evaluate(const box_tp& box, const end_values_tp& ends, box_sin_cos_tp& at_centre) const
    {
        evaluation_tp result;
        if (outside_fundamental_domain(box)) {
            result.outside_bin = result.symmetry = true;
            return result;
        }
        box_sin_cos_tp ranges;
        for (std::size_t j = 0; j < 4; ++j)
            ranges[j] = sin_cos_over(box[j], ends.lo[j], ends.hi[j]);
        const enclosure_tp e = enclose(ranges);
        box_tp centre, offset;
        for (std::size_t j = 0; j < 4; ++j) {
            centre[j] = interval_tp::point(box[j].mid());
            offset[j] = box[j] - centre[j];
            at_centre[j] = sin_cos_at(centre[j].lo);
        }
        const values_tp c = enclose_values(at_centre);
        const interval_tp vp = intersect(e.vp, mean_value(c.vp, e.dvp, offset));
        result.vp = vp;
        result.ranges = ranges;
        if (vp.hi < outer_low_mb || vp.lo > outer_high_mb) {
            result.outside_bin = true;
            return result;
        }
        double bound = std::max(e.s.lo, mean_value(c.s, e.ds, offset).lo);
        const double v_top = std::min(outer_high_mb, vp.hi);
        const double lambdas[3] = {claim_mb.lambda, local_lambda(e), chord_lambda_mb};
        std::array<interval_tp, 4> split_gradient = e.ds;
        for (const double lambda : lambdas) {
            if (!(lambda > 0))
                continue;
            const interval_tp l = interval_tp::point(lambda);
            std::array<interval_tp, 4> gradient;
            for (std::size_t j = 0; j < 4; ++j)
                gradient[j] = e.ds[j] + l * e.dvp[j];
            const double at_least = std::max(mean_value(c.s + l * c.vp, gradient, offset).lo,
                                             (e.s + l * e.vp).lo);
            const double lagrangian = (interval_tp::point(at_least) - l * interval_tp::point(v_top)).lo;
            if (lagrangian > bound) {
                bound = lagrangian;
                result.lambda = lambda;
                split_gradient = gradient;
            }
        }
        result.bound = bound;
        // The centre is a configuration of the bin whose s is below U - EPS.
        bool centre_in_domain = true;
        for (std::size_t j = 0; j < 4; ++j)
            centre_in_domain = centre_in_domain && centre[j].lo <= right_angle;
        result.refutes = centre_in_domain && c.vp.lo >= inner_low_mb && c.vp.hi <= inner_high_mb
                         && c.s.hi < refute_below_mb;
        double widest = -1;
        for (std::size_t j = 0; j < 4; ++j) {
            const double weight = magnitude(split_gradient[j]) * box[j].width();
            const double score = std::isfinite(weight) ? weight : infinity;
            if (score > widest || (score == widest && box[j].width() > box[result.split].width())) {
                widest = score;
                result.split = j;
            }
        }
        return result;
    }

    bool drops(double bound) const { return bound >= drop_at_mb; }

private:
    // s* and vp do not change under two maps of the angles: the branches
    // swapped, (theta_a, theta_b, phi_0, phi_1) -> (pi/2 - theta_a,
    // pi/2 - theta_b, phi_1, phi_0) (every share is a sum over the branches,
    // gamma common to both), and a and b swapped, (theta_b, theta_a,
    // pi/2 - phi_0, pi/2 - phi_1) (P, T and Q are unchanged under x <-> y,
    // z -> 1 - z, gamma -> 1 - gamma, and s* is the least over gamma). Every
    // point has an image with theta_a <= theta_b and theta_a + theta_b <= pi/2
    // (swap a and b if needed, then apply both maps if the sum is too large),
    // so a box wholly outside that region holds nothing the rest does not.
    static bool outside_fundamental_domain(const box_tp& box)
    {
        return box[0].lo > box[1].hi || next_down(box[0].lo + box[1].lo) > half_pi_up;
    }

    static interval_tp mean_value(interval_tp at_centre, const std::array<interval_tp, 4>& gradient,
                                  const box_tp& offset)
    {
        interval_tp sum = at_centre;
        for (std::size_t j = 0; j < 4; ++j)
            sum = sum + gradient[j] * offset[j];
        return sum;
    }

    bin_claim_tp claim_mb;
    std::optional<convexity_tp> convexity_mb;
    double chord_lambda_mb = 0;
    double drop_at_mb, refute_below_mb;
    double outer_low_mb, outer_high_mb, inner_low_mb, inner_high_mb;
};

// The proof's tree as the search walks it: the search is depth first and
// takes a box's first half before its second, so the nodes come in preorder
// and are appended as they are met. Nothing is kept without a proof to fill.
class recorder_tp {
public:
    explicit recorder_tp(bin_proof_tp* proof) : proof_mb(proof)
    {
        if (proof_mb)
            proof_mb->nodes.clear();
    }

    bool recording() const { return proof_mb != nullptr; }

    void leaf(leaf_reason_tp reason, double bound = 0, double lambda = 0)
    {
        if (!proof_mb)
            return;
        proof_node_tp n;
        n.reason = reason;
        n.bound = bound;
        n.lambda = lambda;
        proof_mb->nodes.push_back(n);
    }

    void convex_leaf(double bound, const convexity_tp& convexity, const point_tp& at)
    {
        if (!proof_mb)
            return;
        proof_node_tp n;
        n.reason = leaf_reason_tp::convex;
        n.bound = bound;
        n.lambda = convexity.lambda();
        n.mu = convexity.mu();
        n.x0 = at;
        proof_mb->nodes.push_back(n);
    }

    void split(std::size_t angle, double at)
    {
        if (!proof_mb)
            return;
        proof_node_tp n;
        n.split = true;
        n.angle = static_cast<std::uint8_t>(angle);
        n.at = at;
        proof_mb->nodes.push_back(n);
    }

private:
    bin_proof_tp* proof_mb;
};

}  // namespace

// Depth first: a box is dropped (a leaf) when its vp misses the bin or a
// bound reaches U - EPS, else halved, its first half searched before its
// second. The stack holds at most one box a level (the second halves still
// to search, and the box in hand): depth x a few hundred bytes, whatever the
// budget. The budget counts boxes evaluated, so a bin's outcome is the same
// on every machine and thread count.
certificate_tp certify_bin(const bin_claim_tp& claim, const budget_tp& budget, bin_proof_tp* proof)
{
    const search_tp search(claim);
    recorder_tp recorder(proof);
    std::vector<stacked_box_tp> open;
    open.push_back({whole_domain(), end_values_of(whole_domain()), -infinity, 0, false});
    double least_dropped = infinity;
    certificate_tp result{0, outcome_tp::certified, 0};
    const auto finish = [&](outcome_tp outcome) {
        double lower = least_dropped;
        // The boxes not searched: open leaves, in preorder (the stack's top
        // is the next box of the walk). Each takes its own first-order bound
        // if better than its ancestor's (a few hundred evaluations at most,
        // outside the budget): the walk's unexplored halves are large.
        for (auto o = open.rbegin(); o != open.rend(); ++o) {
            box_sin_cos_tp unused;
            const evaluation_tp e = outcome == outcome_tp::refuted ? evaluation_tp{}
                                                                   : search.evaluate(o->box, o->ends, unused);
            if (e.outside_bin) {
                recorder.leaf(e.symmetry ? leaf_reason_tp::symmetry : leaf_reason_tp::vp_outside);
                continue;
            }
            if (e.bound > o->bound) {
                o->bound = e.bound;
                o->lambda = e.lambda;
            }
            lower = std::min(lower, o->bound);
            recorder.leaf(leaf_reason_tp::open, o->bound, o->lambda);
        }
        // No bound is capped at U: a lower bound above U, which a point of
        // the bin attains, is a fault of the enclosures, and shows.
        result.s_lower = lower;
        result.outcome = outcome;
        return result;
    };
    std::int64_t unreported = 0;
    const auto report = [&] {
        if (budget.boxes_done)
            budget.boxes_done->fetch_add(unreported, std::memory_order_relaxed);
        unreported = 0;
    };
    const auto drop = [&](double bound) { least_dropped = std::min(least_dropped, bound); };
    while (!open.empty()) {
        if (budget.box_limit > 0 && result.boxes >= budget.box_limit) {
            report();
            return finish(outcome_tp::out_of_boxes);
        }
        if (++unreported == boxes_between_looks) {
            report();
            if (budget.stop && budget.stop->load(std::memory_order_relaxed))
                return finish(outcome_tp::stopped);
            if (budget.deadline && std::chrono::steady_clock::now() >= *budget.deadline)
                return finish(outcome_tp::out_of_time);
        }
        stacked_box_tp current = open.back();
        open.pop_back();
        ++result.boxes;
        box_sin_cos_tp at_centre;
        const evaluation_tp e = search.evaluate(current.box, current.ends, at_centre);
        if (e.outside_bin) {
            recorder.leaf(e.symmetry ? leaf_reason_tp::symmetry : leaf_reason_tp::vp_outside);
            continue;
        }
        if (e.refutes) {
            open.push_back(current);  // the proof ends with it open
            report();
            return finish(outcome_tp::refuted);
        }
        if (search.drops(e.bound)) {
            recorder.leaf(leaf_reason_tp::bound, e.bound, e.lambda);
            drop(e.bound);
            continue;
        }
        tangent_tp t;
        if (current.convex || search.worth_a_convexity_test(current.box)) {
            current.convex = current.convex || search.convexity()->convex_over(e.ranges, e.vp);
            if (current.convex) {
                t = search.tangent(current.box);
                if (search.drops(t.bound)) {
                    recorder.convex_leaf(t.bound, *search.convexity(), t.at);
                    drop(t.bound);
                    continue;
                }
            }
        }
        if (search.worth_a_surface_test(current.box) && nonnegative_across_surface(current.box)) {
            recorder.leaf(leaf_reason_tp::surface, 0);
            drop(0);
            continue;
        }
        const box_tp& box = current.box;
        std::size_t split = e.split;
        if (box[split].width() < smallest_side) {
            for (std::size_t j = 0; j < 4; ++j)
                if (box[j].width() > box[split].width())
                    split = j;
            if (box[split].width() < smallest_side) {
                // Too small to halve usefully: its best bound stands.
                if (t.bound > e.bound) {
                    recorder.convex_leaf(t.bound, *search.convexity(), t.at);
                    drop(t.bound);
                } else {
                    recorder.leaf(leaf_reason_tp::bound, e.bound, e.lambda);
                    drop(e.bound);
                }
                continue;
            }
        }
        const double middle = box[split].mid();
        recorder.split(split, middle);
        stacked_box_tp lower_half{box, current.ends, current.bound, current.lambda, current.convex};
        if (e.bound > current.bound) {
            lower_half.bound = e.bound;
            lower_half.lambda = e.lambda;
        }
        stacked_box_tp upper_half = lower_half;
        lower_half.box[split].hi = middle;
        lower_half.ends.hi[split] = at_centre[split];
        upper_half.box[split].lo = middle;
        upper_half.ends.lo[split] = at_centre[split];
        open.push_back(upper_half);
        open.push_back(lower_half);
    }
    report();
    return finish(search.drops(least_dropped) ? outcome_tp::certified : outcome_tp::not_within);
}

}  // namespace certify
