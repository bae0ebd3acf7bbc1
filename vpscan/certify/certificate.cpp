#include "vpscan/certify/certificate.h"

#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/interval.h"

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

struct open_box_tp {
    box_tp box;
    double bound;       // a lower bound of s* over the box's points in the bin
    bool evaluated;     // bound and split are the box's own, not its parent's
    std::size_t split;  // the angle to halve, once evaluated
    double lambda = 0;  // the multiplier that gave the bound (0: s*'s own)
    std::int64_t node = 0;  // the box's node in the recorded proof
};

// A box on the depth-first stack, with its end values and, once evaluated,
// those of its centre.
struct stacked_box_tp {
    open_box_tp open;
    end_values_tp ends;
    box_sin_cos_tp at_centre;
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
        if (vp.hi < outer_low_mb || vp.lo > outer_high_mb) {
            result.outside_bin = true;
            return result;
        }
        double bound = std::max(e.s.lo, mean_value(c.s, e.ds, offset).lo);
        const double v_top = std::min(outer_high_mb, vp.hi);
        const double lambdas[2] = {claim_mb.lambda, local_lambda(e)};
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
    double drop_at_mb, refute_below_mb;
    double outer_low_mb, outer_high_mb, inner_low_mb, inner_high_mb;
};

// The gaps proven on the way to EPS: a bin that runs out of time has proven
// the last of them it finished, not only what its open boxes say.
std::vector<double> stage_gaps(double epsilon)
{
    std::vector<double> gaps;
    for (double gap = 1e-2; gap > epsilon * 1.5; gap /= 10)
        gaps.push_back(gap);
    gaps.push_back(epsilon);
    return gaps;
}

// The proof's tree as the search grows it: every box is a node, the two
// halves of a box take two consecutive nodes, and each node's reason is set
// when the box ends (dropped, or still open when the search stops). The
// stages take boxes out of depth-first order, so the tree is put in preorder
// only at the end. Nothing is kept without a proof to fill.
class recorder_tp {
public:
    explicit recorder_tp(bin_proof_tp* proof) : proof_mb(proof)
    {
        if (proof_mb) {
            nodes_mb.emplace_back();
            first_child_mb.push_back(-1);
        }
    }

    void leaf(std::int64_t node, leaf_reason_tp reason, double bound = 0, double lambda = 0)
    {
        proof_node_tp& n = nodes_mb[static_cast<std::size_t>(node)];
        n.reason = reason;
        n.bound = bound;
        n.lambda = lambda;
    }

    // The first half's node; the second half's is the next one.
    std::int64_t split(std::int64_t node, std::size_t angle, double at)
    {
        proof_node_tp& n = nodes_mb[static_cast<std::size_t>(node)];
        n.split = true;
        n.angle = static_cast<std::uint8_t>(angle);
        n.at = at;
        const auto first = static_cast<std::int64_t>(nodes_mb.size());
        first_child_mb[static_cast<std::size_t>(node)] = first;
        nodes_mb.resize(nodes_mb.size() + 2);
        first_child_mb.resize(first_child_mb.size() + 2, -1);
        return first;
    }

    bool recording() const { return proof_mb != nullptr; }

    // The tree in preorder into the proof.
    void finish()
    {
        if (!proof_mb)
            return;
        proof_mb->nodes.clear();
        proof_mb->nodes.reserve(nodes_mb.size());
        std::vector<std::int64_t> pending{0};
        while (!pending.empty()) {
            const auto i = static_cast<std::size_t>(pending.back());
            pending.pop_back();
            proof_mb->nodes.push_back(nodes_mb[i]);
            if (nodes_mb[i].split) {
                pending.push_back(first_child_mb[i] + 1);
                pending.push_back(first_child_mb[i]);
            }
        }
    }

private:
    bin_proof_tp* proof_mb;
    std::vector<proof_node_tp> nodes_mb;
    std::vector<std::int64_t> first_child_mb;  // -1: a leaf
};

}  // namespace

// Stages: a box whose bound reaches U - EPS is dropped; one whose bound
// reaches only the stage's U - gap waits, evaluated, for the next stage; the
// rest is split. Every box is evaluated once, as in a single depth-first
// search, and the waiting boxes hold what is left of the proof.
certificate_tp certify_bin(const bin_claim_tp& claim, const budget_tp& budget, bin_proof_tp* proof)
{
    const search_tp search(claim);
    recorder_tp recorder(proof);
    // The stage's depth-first stack holds boxes with their end values; the
    // boxes waiting for the next stage only themselves (there can be many).
    std::vector<stacked_box_tp> open;
    std::vector<open_box_tp> waiting{{whole_domain(), -infinity, false, 0}}, starting;
    double least_dropped = infinity;
    certificate_tp result{0, outcome_tp::certified, 0};
    const auto finish = [&](outcome_tp outcome, double also_below) {
        double lower = std::min(least_dropped, also_below);
        for (const stacked_box_tp& o : open)
            lower = std::min(lower, o.open.bound);
        for (const std::vector<open_box_tp>* list : {&starting, &waiting})
            for (const open_box_tp& o : *list)
                lower = std::min(lower, o.bound);
        // The refined point lies in the bin, so no true bound exceeds U.
        result.s_lower = std::min(lower, claim.s_upper);
        result.outcome = outcome;
        if (recorder.recording()) {
            for (const stacked_box_tp& o : open)
                recorder.leaf(o.open.node, leaf_reason_tp::open, o.open.bound, o.open.lambda);
            for (const std::vector<open_box_tp>* list : {&starting, &waiting})
                for (const open_box_tp& o : *list)
                    recorder.leaf(o.node, leaf_reason_tp::open, o.bound, o.lambda);
            recorder.finish();
        }
        return result;
    };
    std::int64_t unreported = 0;
    const auto report = [&] {
        if (budget.boxes_done)
            budget.boxes_done->fetch_add(unreported, std::memory_order_relaxed);
        unreported = 0;
    };
    for (const double gap : stage_gaps(claim.epsilon)) {
        const double stage_at = next_up(claim.s_upper - gap);
        // The stage's boxes, taken last first, each searched depth first.
        starting.swap(waiting);
        while (!open.empty() || !starting.empty()) {
            if (open.empty()) {
                open.push_back({starting.back(), end_values_of(starting.back().box), {}});
                starting.pop_back();
            }
            if (++unreported == boxes_between_looks) {
                report();
                if (budget.stop && budget.stop->load(std::memory_order_relaxed))
                    return finish(outcome_tp::stopped, infinity);
                if (budget.deadline && std::chrono::steady_clock::now() >= *budget.deadline)
                    return finish(outcome_tp::out_of_time, infinity);
            }
            stacked_box_tp current = open.back();
            if (!current.open.evaluated && budget.box_limit > 0 && result.boxes >= budget.box_limit) {
                report();
                return finish(outcome_tp::out_of_boxes, infinity);
            }
            open.pop_back();
            if (!current.open.evaluated) {
                ++result.boxes;
                const evaluation_tp e = search.evaluate(current.open.box, current.ends, current.at_centre);
                if (e.outside_bin) {
                    if (recorder.recording())
                        recorder.leaf(current.open.node,
                                      e.symmetry ? leaf_reason_tp::symmetry : leaf_reason_tp::vp_outside);
                    continue;
                }
                if (e.bound > current.open.bound) {
                    current.open.bound = e.bound;
                    current.open.lambda = e.lambda;
                }
                if (e.refutes) {
                    open.push_back(current);  // the proof ends with it open
                    return finish(outcome_tp::refuted, current.open.bound);
                }
                if (search.drops(current.open.bound)) {
                    if (recorder.recording())
                        recorder.leaf(current.open.node, leaf_reason_tp::bound, current.open.bound,
                                      current.open.lambda);
                    least_dropped = std::min(least_dropped, current.open.bound);
                    continue;
                }
                current.open.evaluated = true;
                current.open.split = e.split;
                if (current.open.bound >= stage_at) {
                    waiting.push_back(current.open);
                    continue;
                }
            } else {
                // Taken from the waiting list: its centre's values again.
                for (std::size_t j = 0; j < 4; ++j)
                    current.at_centre[j] = sin_cos_at(current.open.box[j].mid());
            }
            const box_tp& box = current.open.box;
            std::size_t split = current.open.split;
            if (box[split].width() < smallest_side) {
                for (std::size_t j = 0; j < 4; ++j)
                    if (box[j].width() > box[split].width())
                        split = j;
                if (box[split].width() < smallest_side) {
                    // Too small to halve usefully: its bound stands as it is.
                    if (recorder.recording())
                        recorder.leaf(current.open.node, leaf_reason_tp::bound, current.open.bound,
                                      current.open.lambda);
                    least_dropped = std::min(least_dropped, current.open.bound);
                    continue;
                }
            }
            stacked_box_tp lower_half{{box, current.open.bound, false, 0, current.open.lambda, 0}, current.ends, {}};
            const double middle = box[split].mid();
            if (recorder.recording())
                lower_half.open.node = recorder.split(current.open.node, split, middle);
            stacked_box_tp upper_half = lower_half;
            upper_half.open.node = lower_half.open.node + 1;
            lower_half.open.box[split].hi = middle;
            lower_half.ends.hi[split] = current.at_centre[split];
            upper_half.open.box[split].lo = middle;
            upper_half.ends.lo[split] = current.at_centre[split];
            open.push_back(upper_half);
            open.push_back(lower_half);
        }
    }
    report();
    return finish(search.drops(least_dropped) ? outcome_tp::certified : outcome_tp::not_within, infinity);
}

}  // namespace certify
