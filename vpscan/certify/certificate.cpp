#include "vpscan/certify/certificate.h"

#include "vpscan/certify/convexity.h"
#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/interval.h"
#include "vpscan/certify/surface.h"
#include "vpscan/certify/taylor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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
// Boxes wider than this in some angle are not given the second-order bound
// (taylor.h): its Hessian term, some 70 |X|^2 wide, would lose more than the
// first-order forms; narrower, it drops boxes near the minimiser ten times as
// wide as they do. Measured over five bins: 2^-6 spends 15 % more time,
// 2^-4 twice as much.
constexpr double taylor_try_width = 0x1p-5;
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

// Significant bits kept of a box's own multiplier. Any lambda >= 0 gives a
// valid bound, and the box's bound is computed with the multiplier as
// rounded, so the proof records exactly the multiplier used. Rounding moves
// it by at most 0.2 %, which changes a bin's boxes by about 1 % either way;
// a short multiplier is a few hexadecimal digits in the proof and repeats
// from box to box, where 53 bits of noise were half the compressed file.
constexpr int multiplier_bits = 8;

// x > 0 rounded to nearest with `bits` significant bits (exact scalings).
double to_significant_bits(double x, int bits)
{
    int exponent = 0;
    const double m = std::frexp(x, &exponent);
    return std::ldexp(std::nearbyint(std::ldexp(m, bits)), exponent - bits);
}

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
    return std::isfinite(lambda) && lambda > 0 ? to_significant_bits(lambda, multiplier_bits) : 0;
}

struct evaluation_tp {
    bool outside_bin = false;  // or outside the region that the symmetries leave
    bool symmetry = false;     // outside that region (then outside_bin too)
    bool refutes = false;
    double bound = -infinity;
    double lambda = 0;  // the multiplier of the bound (0: s*'s own)
    double local_lambda = 0;  // the multiplier the box's gradients suggest
    std::size_t split = 0;  // the angle to halve
    interval_tp vp{};       // vp over the box
    values_tp centre{};     // s* and vp at the box's centre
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
        // Refuting needs s < U - EPS exactly: the threshold rounded down
        // (dropping rounds it up, drop_at).
        refute_below_mb = next_down(claim.s_upper - claim.epsilon);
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
        return claim_mb.nonnegative && no_side_wider(box, surface_try_width);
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

    // Also leaves the centre's sin and cos in at_centre. drop_at: the bound
    // that drops the box, below which s*'s cancelled form is tried too.
    evaluation_tp evaluate(const box_tp& box, const end_values_tp& ends, box_sin_cos_tp& at_centre,
                           double drop_at) const
    {
        evaluation_tp result;
        if (outside_fundamental_domain(box)) {
            result.outside_bin = result.symmetry = true;
            return result;
        }
        box_sin_cos_tp ranges;
        for (std::size_t j = 0; j < 4; ++j)
            ranges[j] = sin_cos_over(box[j], ends.lo[j], ends.hi[j]);
        enclosure_tp e = enclose(ranges);
        box_tp centre, offset;
        for (std::size_t j = 0; j < 4; ++j) {
            centre[j] = interval_tp::point(box[j].mid());
            offset[j] = box[j] - centre[j];
            at_centre[j] = sin_cos_at(centre[j].lo);
        }
        const values_tp c = enclose_values(at_centre);
        const interval_tp vp = intersect(e.vp, mean_value(c.vp, e.dvp, offset));
        result.vp = vp;
        result.centre = c;
        result.ranges = ranges;
        if (vp.hi < outer_low_mb || vp.lo > outer_high_mb) {
            result.outside_bin = true;
            return result;
        }
        const double v_top = std::min(outer_high_mb, vp.hi);
        result.local_lambda = local_lambda(e);
        bounds_tp b = bounds_of(e, c, offset, v_top, result.local_lambda);
        // The cancelled form costs as much again as the rest: only for a
        // box that the usual enclosure does not drop.
        if (b.bound < drop_at) {
            e.s = intersect(e.s, s_cancelled(ranges));
            b = bounds_of(e, c, offset, v_top, result.local_lambda);
        }
        const double bound = b.bound;
        result.lambda = b.lambda;
        const std::array<interval_tp, 4>& split_gradient = b.split_gradient;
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

    // Whether the second-order form is worth its cost on the box (about that
    // of twenty first-order bounds): only boxes small enough for its
    // Hessian term to be small.
    bool worth_a_taylor_bound(const box_tp& box) const { return no_side_wider(box, taylor_try_width); }

    // The best second-order bound of the Lagrangians over the box (taylor.h),
    // with the multipliers of the first-order bounds, as those are: L - lambda
    // v_top, v_top the least of the bin's top and the box's largest vp. The
    // form reaches no further than the centre's value and its linear part,
    // so the centre's gradient (one evaluation) is made only for the
    // multipliers whose centre value reaches drop_at, and the jets (some
    // twenty) only for those whose linear part does too: a box whose centre
    // lies below the bound (where a false claim is refuted, or near the
    // optimum at a gap the box cannot meet) costs nothing more.
    struct taylor_result_tp {
        double bound = -infinity;
        double lambda = 0;
    };
    taylor_result_tp taylor_bound(const box_tp& box, const evaluation_tp& e, const box_sin_cos_tp& at_centre,
                                  double drop_at) const
    {
        const double v_top = std::min(outer_high_mb, e.vp.hi);
        const auto lagrangian = [&](interval_tp F, double lambda) { return less_lambda_v_top(F.lo, lambda, v_top); };
        // s*'s own form (lambda 0), then each positive multiplier.
        const std::array<double, 4> lambdas{0, claim_mb.lambda, e.local_lambda, chord_lambda_mb};
        std::array<bool, 4> hopeful{};
        bool any = false;
        for (std::size_t i = 0; i < lambdas.size(); ++i) {
            const interval_tp l = interval_tp::point(lambdas[i]);
            hopeful[i] = (i == 0 || lambdas[i] > 0) && lagrangian(e.centre.s + l * e.centre.vp, lambdas[i]) >= drop_at;
            any = any || hopeful[i];
        }
        taylor_result_tp best;
        if (!any)
            return best;
        const enclosure_tp c = enclose(at_centre);
        box_tp offset;
        for (std::size_t j = 0; j < 4; ++j)
            offset[j] = box[j] - interval_tp::point(box[j].mid());
        any = false;
        for (std::size_t i = 0; i < lambdas.size(); ++i) {
            hopeful[i] = hopeful[i] && lagrangian(linear_part(c, offset, lambdas[i]), lambdas[i]) >= drop_at;
            any = any || hopeful[i];
        }
        if (!any)
            return best;
        const second_order_tp over = enclose_second_order(e.ranges);
        for (std::size_t i = 0; i < lambdas.size(); ++i) {
            if (!hopeful[i])
                continue;
            const double bound = lagrangian(taylor_form(c, over, offset, lambdas[i]), lambdas[i]);
            if (bound > best.bound)
                best = {bound, lambdas[i]};
        }
        return best;
    }

    // The least bound that drops a box at the given gap below U: U - gap
    // rounded up, so that a dropped box's bound is at least U - gap exactly.
    double drop_at(double gap) const { return next_up(claim_mb.s_upper - gap); }

private:
    static bool no_side_wider(const box_tp& box, double width)
    {
        for (const interval_tp& side : box)
            if (side.width() > width)
                return false;
        return true;
    }

    // A lower bound of L - lambda v_top from one of L = s* + lambda vp,
    // rounded down: at most s* on the box's points of the bin, whose vp is
    // at most v_top.
    static double less_lambda_v_top(double L_lower, double lambda, double v_top)
    {
        return (interval_tp::point(L_lower) - interval_tp::point(lambda) * interval_tp::point(v_top)).lo;
    }

    struct bounds_tp {
        double bound = -infinity;
        double lambda = 0;
        std::array<interval_tp, 4> split_gradient{};
    };

    // The best bound over the box's bin points from its enclosure e and its
    // centre's values c, with the multiplier and the gradient it came with.
    bounds_tp bounds_of(const enclosure_tp& e, const values_tp& c, const box_tp& offset, double v_top,
                        double local) const
    {
        bounds_tp b;
        b.bound = std::max(e.s.lo, mean_value(c.s, e.ds, offset).lo);
        b.split_gradient = e.ds;
        const double lambdas[3] = {claim_mb.lambda, local, chord_lambda_mb};
        for (const double lambda : lambdas) {
            if (!(lambda > 0))
                continue;
            const interval_tp l = interval_tp::point(lambda);
            std::array<interval_tp, 4> gradient;
            for (std::size_t j = 0; j < 4; ++j)
                gradient[j] = e.ds[j] + l * e.dvp[j];
            const double at_least = std::max(mean_value(c.s + l * c.vp, gradient, offset).lo,
                                             (e.s + l * e.vp).lo);
            const double lagrangian = less_lambda_v_top(at_least, lambda, v_top);
            if (lagrangian > b.bound) {
                b.bound = lagrangian;
                b.lambda = lambda;
                b.split_gradient = gradient;
            }
        }
        return b;
    }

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
    double refute_below_mb;
    double outer_low_mb, outer_high_mb, inner_low_mb, inner_high_mb;
};

// The proof's tree as the search walks it: the search is depth first and
// takes a box's first half before its second, so the nodes come in preorder
// and are appended as they are met. Nothing is kept without a proof to fill.
class recorder_tp {
public:
    explicit recorder_tp(std::vector<proof_node_tp>* nodes) : nodes_mb(nodes) {}

    void leaf(leaf_reason_tp reason, double bound = 0, double lambda = 0)
    {
        if (!nodes_mb)
            return;
        proof_node_tp n;
        n.reason = reason;
        n.bound = bound;
        n.lambda = lambda;
        nodes_mb->push_back(n);
    }

    void convex_leaf(double bound, const convexity_tp& convexity, const point_tp& at)
    {
        if (!nodes_mb)
            return;
        proof_node_tp n;
        n.reason = leaf_reason_tp::convex;
        n.bound = bound;
        n.lambda = convexity.lambda();
        n.mu = convexity.mu();
        n.x0 = at;
        nodes_mb->push_back(n);
    }

    void split(std::size_t angle, double at)
    {
        if (!nodes_mb)
            return;
        proof_node_tp n;
        n.split = true;
        n.angle = static_cast<std::uint8_t>(angle);
        n.at = at;
        nodes_mb->push_back(n);
    }

private:
    std::vector<proof_node_tp>* nodes_mb;
};

// How a walk ended.
enum class end_tp { finished, out_of_boxes, out_of_time, stopped, refuted };

// The bin's budget as its walks spend it: the boxes are counted over all of
// them; the clock and the stop flag are looked at every few hundred boxes.
class spending_tp {
public:
    explicit spending_tp(const budget_tp& budget) : budget_mb(budget) {}

    // Before each box: none when the walk may evaluate it under `limit`
    // (0: none), else why not.
    std::optional<end_tp> before_box(std::int64_t limit)
    {
        if (limit > 0 && boxes_mb >= limit) {
            report();
            return end_tp::out_of_boxes;
        }
        if (++unreported_mb == boxes_between_looks) {
            report();
            if (budget_mb.stop && budget_mb.stop->load(std::memory_order_relaxed))
                return end_tp::stopped;
            if (budget_mb.deadline && std::chrono::steady_clock::now() >= *budget_mb.deadline)
                return end_tp::out_of_time;
        }
        ++boxes_mb;
        return std::nullopt;
    }

    void report()
    {
        if (budget_mb.boxes_done)
            budget_mb.boxes_done->fetch_add(unreported_mb, std::memory_order_relaxed);
        unreported_mb = 0;
    }

    std::int64_t boxes() const { return boxes_mb; }

private:
    const budget_tp& budget_mb;
    std::int64_t boxes_mb = 0;
    std::int64_t unreported_mb = 0;
};

// One depth-first walk: the boxes still to search, the next on top, and the
// least bound of those it dropped.
struct walk_tp {
    std::vector<stacked_box_tp> open;
    double least_dropped = infinity;
};

// Walks w.open depth first until it is empty or the budget ends the walk
// (the box in hand then stays open, untouched): a box is dropped (a leaf)
// when its vp misses the bin or a bound reaches drop_at, else halved, its
// first half searched before its second. The stack holds at most one box a
// level (the second halves still to search, and the box in hand): depth x a
// few hundred bytes, whatever the budget. Only a walk that is `refuting`
// ends at a centre of the bin whose s is below U - EPS.
end_tp walk(const search_tp& search, double drop_at, bool refuting, std::int64_t limit, spending_tp& spending,
            walk_tp& w, recorder_tp& recorder)
{
    std::vector<stacked_box_tp>& open = w.open;
    const auto drop = [&](double bound) { w.least_dropped = std::min(w.least_dropped, bound); };
    while (!open.empty()) {
        if (const std::optional<end_tp> end = spending.before_box(limit))
            return *end;
        stacked_box_tp current = open.back();
        open.pop_back();
        box_sin_cos_tp at_centre;
        const evaluation_tp e = search.evaluate(current.box, current.ends, at_centre, drop_at);
        if (e.outside_bin) {
            recorder.leaf(e.symmetry ? leaf_reason_tp::symmetry : leaf_reason_tp::vp_outside);
            continue;
        }
        if (refuting && e.refutes) {
            open.push_back(current);  // the proof ends with it open
            return end_tp::refuted;
        }
        if (e.bound >= drop_at) {
            recorder.leaf(leaf_reason_tp::bound, e.bound, e.lambda);
            drop(e.bound);
            continue;
        }
        if (search.worth_a_taylor_bound(current.box)) {
            const auto taylor = search.taylor_bound(current.box, e, at_centre, drop_at);
            if (taylor.bound >= drop_at) {
                recorder.leaf(leaf_reason_tp::bound, taylor.bound, taylor.lambda);
                drop(taylor.bound);
                continue;
            }
        }
        tangent_tp t;
        if (current.convex || search.worth_a_convexity_test(current.box)) {
            current.convex = current.convex || search.convexity()->convex_over(e.ranges, e.vp);
            if (current.convex) {
                t = search.tangent(current.box);
                if (t.bound >= drop_at) {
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
    return end_tp::finished;
}

// The least bound over the boxes a walk left open, recorded as open leaves
// in preorder (the stack's top is the next box of the walk). With
// `evaluate`, each takes its own first-order bound if better than its
// ancestor's (a few hundred evaluations at most, outside the budget).
double close_open(const search_tp& search, std::vector<stacked_box_tp>& open, bool evaluate, recorder_tp& recorder)
{
    double lower = infinity;
    for (auto o = open.rbegin(); o != open.rend(); ++o) {
        box_sin_cos_tp unused;
        const evaluation_tp e = evaluate ? search.evaluate(o->box, o->ends, unused, infinity) : evaluation_tp{};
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
    return lower;
}

// The gaps of the ladder that bounds what a walk to EPS left open: 1e-2 (or
// ten times EPS, if larger), then a tenth of the last while above 2 EPS,
// and EPS itself last.
std::vector<double> ladder_gaps(double epsilon)
{
    std::vector<double> gaps;
    for (double gap = std::max(1e-2, 10 * epsilon); gap > 2 * epsilon; gap /= 10)
        gaps.push_back(gap);
    gaps.push_back(epsilon);
    return gaps;
}

}  // namespace

std::int64_t boxes_to_epsilon(std::int64_t box_limit)
{
    return box_limit - box_limit / 5;
}

// The walk to EPS first, with its share of the budget. A bin that it cannot
// finish has its boxes in preorder up to a stack of open ones, which are
// large (the walk's unexplored halves) and bound s* only coarsely. The rest
// of the budget goes to a ladder of coarser gaps over those open boxes: each
// stage walks all of them again to its gap, and the best stage that
// finished stands with its tree in place of the open leaves (a stage cut
// short leaves boxes of its own open, as large as the walk's; without a
// finished stage the open leaves stand, each with its own bound). The bin's bound is the least of the walk's
// drops and that stage's: what the recorded tree proves. Every stage begins
// from the same open boxes and counts its boxes in the bin's budget, so the
// outcome is the same on every run.
certificate_tp certify_bin(const bin_claim_tp& claim, const budget_tp& budget, bin_proof_tp* proof)
{
    const search_tp search(claim);
    std::vector<proof_node_tp>* nodes = proof ? &proof->nodes : nullptr;
    if (nodes)
        nodes->clear();
    recorder_tp recorder(nodes);
    spending_tp spending(budget);
    walk_tp to_epsilon;
    to_epsilon.open.push_back({whole_domain(), end_values_of(whole_domain()), -infinity, 0, false});
    const std::int64_t share = budget.box_limit > 0 ? boxes_to_epsilon(budget.box_limit) : 0;
    const end_tp end = walk(search, search.drop_at(claim.epsilon), true, share, spending, to_epsilon, recorder);
    const auto certificate = [&](double lower, outcome_tp outcome) {
        spending.report();
        // No bound is capped at U: a lower bound above U, which a point of
        // the bin attains, is a fault of the enclosures, and shows.
        return certificate_tp{lower, outcome, spending.boxes()};
    };
    const double walked = to_epsilon.least_dropped;
    switch (end) {
    case end_tp::finished:
        return certificate(walked, walked >= search.drop_at(claim.epsilon) ? outcome_tp::certified
                                                                           : outcome_tp::not_within);
    case end_tp::refuted:
        return certificate(std::min(walked, close_open(search, to_epsilon.open, false, recorder)),
                           outcome_tp::refuted);
    case end_tp::stopped:
    case end_tp::out_of_time:
        return certificate(std::min(walked, close_open(search, to_epsilon.open, true, recorder)),
                           end == end_tp::stopped ? outcome_tp::stopped : outcome_tp::out_of_time);
    case end_tp::out_of_boxes: break;
    }
    std::vector<stacked_box_tp>& left = to_epsilon.open;
    std::vector<proof_node_tp> best_nodes;
    recorder_tp best_recorder(nodes ? &best_nodes : nullptr);
    double best = close_open(search, left, true, best_recorder);
    bool out_of_time = false;
    for (const double gap : ladder_gaps(claim.epsilon)) {
        // A stage to a gap already reached would prove no more.
        if (best >= search.drop_at(gap))
            continue;
        walk_tp stage;
        stage.open = left;
        std::vector<proof_node_tp> stage_nodes;
        recorder_tp stage_recorder(nodes ? &stage_nodes : nullptr);
        const end_tp stage_end = walk(search, search.drop_at(gap), false, budget.box_limit, spending, stage,
                                      stage_recorder);
        if (stage_end == end_tp::stopped)
            return certificate(-infinity, outcome_tp::stopped);
        if (stage_end != end_tp::finished) {
            out_of_time = stage_end == end_tp::out_of_time;
            break;
        }
        if (stage.least_dropped > best) {
            best = stage.least_dropped;
            best_nodes.swap(stage_nodes);
        }
        // The stage to EPS walked the very tree of a walk to EPS that had
        // boxes enough: it is that walk's outcome.
        if (gap == claim.epsilon) {
            const double lower = std::min(walked, best);
            if (nodes)
                nodes->insert(nodes->end(), best_nodes.begin(), best_nodes.end());
            return certificate(lower, lower >= search.drop_at(claim.epsilon) ? outcome_tp::certified
                                                                             : outcome_tp::not_within);
        }
    }
    if (nodes)
        nodes->insert(nodes->end(), best_nodes.begin(), best_nodes.end());
    const double lower = std::min(walked, best);
    // A coarser stage may have dropped every box at EPS's bound already.
    if (lower >= search.drop_at(claim.epsilon))
        return certificate(lower, outcome_tp::certified);
    return certificate(lower, out_of_time ? outcome_tp::out_of_time : outcome_tp::out_of_boxes);
}

}  // namespace certify
