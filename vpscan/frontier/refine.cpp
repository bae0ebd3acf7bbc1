#include "vpscan/frontier/refine.h"

#include "vpscan/frontier/on-threads.h"
#include "vpscan/model/reduced-problem.h"
#include "vpscan/min-s-vps.h"

#include <nlopt.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <ostream>

namespace frontier {

namespace {
using ld = long double;

model::family_tp family_of(const s_vp_tp& r)
{
    if (r.i_a_0_mb == r.i_b_0_mb)
        return model::family_tp::equal_index;
    return r.i_gamma_0_mb == r.i_gamma_1_mb ? model::family_tp::equal_gamma : model::family_tp::crossed;
}

// The reduced problem at the optimiser's last point, shared by its objective
// and constraint calls (SLSQP asks for all three at the same point).
struct evaluator_tp {
    model::angles_tp last{};
    model::reduced_point_tp point{};
    bool valid = false;
    std::int64_t evaluations = 0;
    ld low = 0, high = 0;  // the targets of vp

    const model::reduced_point_tp& at(const double* x)
    {
        const model::angles_tp u{x[0], x[1], x[2], x[3]};
        if (!valid || u != last) {
            last = u;
            point = model::reduced_at(u);
            valid = true;
            ++evaluations;
        }
        return point;
    }
};

double objective(unsigned, const double* x, double* gradient, void* data)
{
    const model::reduced_point_tp& p = static_cast<evaluator_tp*>(data)->at(x);
    if (gradient)
        for (int j = 0; j < 4; ++j)
            gradient[j] = static_cast<double>(p.ds[j]);
    return static_cast<double>(p.s);
}

double below_high(unsigned, const double* x, double* gradient, void* data)  // vp - high <= 0
{
    auto* e = static_cast<evaluator_tp*>(data);
    const model::reduced_point_tp& p = e->at(x);
    if (gradient)
        for (int j = 0; j < 4; ++j)
            gradient[j] = static_cast<double>(p.dvp[j]);
    return static_cast<double>(p.vp - e->high);
}

double above_low(unsigned, const double* x, double* gradient, void* data)  // low - vp <= 0
{
    auto* e = static_cast<evaluator_tp*>(data);
    const model::reduced_point_tp& p = e->at(x);
    if (gradient)
        for (int j = 0; j < 4; ++j)
            gradient[j] = static_cast<double>(-p.dvp[j]);
    return static_cast<double>(e->low - p.vp);
}

struct nlopt_deleter_tp {
    void operator()(nlopt_opt o) const { nlopt_destroy(o); }
};

// SLSQP (NLopt's sequential quadratic programming with a BFGS Hessian) from
// u. Convergence test: a step changes every angle by less than 1e-15
// relative or s by less than 1e-17, or 300 evaluations. Near the optimum
// SLSQP converges superlinearly; the tests check the result against an
// independent multi-start search to 1e-12 in s.
model::angles_tp minimise(model::angles_tp u, evaluator_tp& e)
{
    const std::unique_ptr<nlopt_opt_s, nlopt_deleter_tp> o(nlopt_create(NLOPT_LD_SLSQP, 4));
    const double lower[4] = {0, 0, 0, 0};
    const double upper[4] = {model::right_angle, model::right_angle, model::right_angle, model::right_angle};
    nlopt_set_lower_bounds(o.get(), lower);
    nlopt_set_upper_bounds(o.get(), upper);
    nlopt_set_min_objective(o.get(), objective, &e);
    if (std::isfinite(static_cast<double>(e.high)))
        nlopt_add_inequality_constraint(o.get(), below_high, &e, 0);
    if (std::isfinite(static_cast<double>(e.low)))
        nlopt_add_inequality_constraint(o.get(), above_low, &e, 0);
    nlopt_set_xtol_rel(o.get(), 1e-15);
    nlopt_set_ftol_abs(o.get(), 1e-17);
    nlopt_set_maxeval(o.get(), 300);
    for (double& angle : u)
        angle = std::clamp(angle, 0.0, model::right_angle);
    double x[4] = {u[0], u[1], u[2], u[3]};
    double s = 0;
    // Whatever the stopping reason (converged, out of evaluations, rounding
    // limited), x is the last point; figures_of judges it.
    nlopt_optimize(o.get(), x, &s);
    return {x[0], x[1], x[2], x[3]};
}

// Newton steps along grad vp toward vp = target, at most four; none from a
// point whose vp lies more than max_rise below the target (a point above it
// always comes down).
model::angles_tp onto_level(model::angles_tp u, ld target, ld max_rise, evaluator_tp& e)
{
    for (int step = 0; step < 4; ++step) {
        const double x[4] = {u[0], u[1], u[2], u[3]};
        const model::reduced_point_tp& p = e.at(x);
        const ld gap = target - p.vp;
        if (gap == 0 || gap > max_rise)
            break;
        ld norm2 = 0;
        for (const ld g : p.dvp)
            norm2 += g * g;
        if (!(norm2 > 0))
            break;
        for (std::size_t j = 0; j < 4; ++j)
            u[j] = std::clamp(static_cast<double>(u[j] + gap * p.dvp[j] / norm2), 0.0, model::right_angle);
    }
    return u;
}

// Where vp ends just short of the upper edge (the frontier falls with vp, so
// the least s of a bin lies at its open upper edge), Newton steps along
// grad vp put it on the target; a point over the edge comes back the same way.
model::angles_tp onto_high_edge(model::angles_tp u, evaluator_tp& e) { return onto_level(u, e.high, 1e-9L, e); }

std::optional<row_tp> row_in_bin(model::family_tp family, const model::angles_tp& u, std::int32_t k,
                                 std::size_t n_bins, double vp_max)
{
    const model::configuration_tp c = model::configuration_at(family, u);
    const model::figures_tp f = model::figures_of(c);
    if (bin_index_of(f.vp, n_bins, vp_max) != k)
        return std::nullopt;
    return row_tp{c, family, f.s, f.vp};
}

// The family a refined row is written in: the start's, except that an
// equal-index start (a_0 = b_0) goes on in the equal-gamma family, which
// holds its configuration where gamma_1 = gamma_0.
model::family_tp refined_family(model::family_tp family)
{
    return family == model::family_tp::equal_index ? model::family_tp::equal_gamma : family;
}

// The least s the refinement reaches in bin k from one start, or nothing
// when no feasible point came out. A pushed start (a neighbour's row for an
// empty bin) is first brought onto the bin's edge nearest to it, so that the
// minimisation begins inside the bin from the neighbour's optimum.
std::optional<row_tp> refine_from(const row_tp& start, model::family_tp family, std::int32_t k,
                                  std::size_t n_bins, double vp_max, std::int64_t* evaluations,
                                  bool pushed = false)
{
    family = refined_family(family);
    const bin_range_tp range = bin_range(k, n_bins, vp_max);
    evaluator_tp e;
    // Targets a few units of 2^-52 inside the bin: the doubles written and
    // figures_of's 2^-52 move vp by less, and the s given away is below 1e-15.
    const ld margin = 1e-15L;
    std::optional<row_tp> found;
    // The angles are of the equal-gamma form whatever the start's family
    // (a crossed start under beta_1 -> 1 - beta_1), so any start serves any bin.
    model::angles_tp u = model::angles_of(refined_family(start.family), start.c);
    if (pushed && std::isfinite(range.low) && std::isfinite(range.high)) {
        e.low = range.low + margin;
        e.high = range.high - margin;
        u = onto_level(u, start.vp < range.low ? e.low : e.high, HUGE_VALL, e);
    }
    for (int attempt = 0; attempt < 4 && !found; ++attempt) {
        const ld inset = std::ldexp(margin, 4 * attempt);  // margin 16^attempt
        e.low = range.low + inset;
        e.high = range.high - inset;
        e.valid = false;
        u = onto_high_edge(minimise(u, e), e);
        found = row_in_bin(family, u, k, n_bins, vp_max);
    }
    if (evaluations)
        *evaluations += e.evaluations;
    return found;
}

}  // namespace

bin_range_tp bin_range(std::int32_t k, std::size_t n_bins, double vp_max)
{
    if (n_bins <= 1)
        return {-HUGE_VALL, HUGE_VALL};
    const ld width = 1.0L / bin_factor(n_bins, vp_max);
    return {(k == 0 ? -1.5L : k - 0.5L) * width, (k + 0.5L) * width};
}

std::vector<std::optional<row_tp>> rows_of(const min_s_vps_tp& store)
{
    std::vector<std::optional<row_tp>> rows(store.bins_mb.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (const s_vp_tp* r = store.bins_mb[k].get())
            rows[k] = row_tp{{r->a_mb, r->b_mb, r->beta_mb, r->gamma_mb}, family_of(*r), r->s_mb, r->vp_mb};
    return rows;
}

std::vector<std::optional<row_tp>> refine(const std::vector<std::optional<row_tp>>& rows,
                                          int n_threads, refine_statistics_tp* statistics,
                                          double vp_max, bool (*stopped)())
{
    const std::size_t n_bins = rows.size();
    std::vector<std::optional<row_tp>> best = rows;
    // The starts of a pass: its own row in the first pass, then the rows of
    // the neighbouring bins that the previous pass lowered. Every pass reads
    // only the previous pass's rows and writes each bin's own slot, so the
    // result does not depend on which thread refines which bin, nor when.
    // Within a bin the starts run in a fixed order (its own row, then bin
    // k - 1's, then k + 1's) and a row is replaced only by a strictly lower s;
    // each minimisation is a fixed sequence of operations (SLSQP has no
    // randomness, the limits are counts, not times) on figures that are the
    // same bits on every processor.
    //
    // An empty bin (the grid left it so, though the continuous families reach
    // every vp from 0 to 1/12) is filled from its neighbours: in each pass from
    // those that the previous pass filled or lowered (in the first pass, from
    // those the grid occupied), each pushed onto the bin's edge and minimised
    // in its own family. A run of empty bins fills from both ends, a bin a
    // pass, and every filled bin then takes part as the others do, so that the
    // table reached does not depend on which bins the grid happened to hit.
    // Bins beyond the families' reach (vp above 1/12) stay empty.
    std::vector<char> changed_last(n_bins, 0);
    std::atomic<std::int64_t> starts{0}, evaluations{0};
    std::int32_t passes = 0;
    std::vector<char> ever_lowered(n_bins, 0), added(n_bins, 0);
    // The equal-index family's least s, 0, at a_0 = b_0 = 0 with beta_1 =
    // gamma_1 = 0 (vp = 1/12 whatever the rest), and its bin.
    const model::configuration_tp zero_c = model::member_of(model::family_tp::equal_index, 0, 0, 0, 0, 0);
    const model::figures_tp zero_f = model::figures_of(zero_c);
    const std::optional<std::int32_t> zero_bin = bin_index_of(zero_f.vp, n_bins, vp_max);
    // Passes that only lower bins; passes that fill bins do not count, as a
    // long run of empty bins takes a pass a bin.
    constexpr int max_lowering_passes = 20;
    // Looked at before each bin (a bin's starts take a millisecond or so), so
    // that a stop ends the refinement of any number of bins in a moment.
    std::atomic<bool> halted{false};
    for (int pass = 0, lowering_passes = 0; lowering_passes < max_lowering_passes && !halted; ++pass) {
        const std::vector<std::optional<row_tp>> before = best;
        std::vector<char> changed_now(n_bins, 0), added_now(n_bins, 0);
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            std::int64_t my_starts = 0, my_evaluations = 0;
            for (std::size_t k; (k = next.fetch_add(1)) < n_bins;) {
                if (stopped && stopped()) {
                    halted = true;
                    break;
                }
                const auto bin = static_cast<std::int32_t>(k);
                // A neighbour's row, if this pass starts from it.
                const auto neighbour = [&](std::size_t j) -> const row_tp* {
                    return before[j] && (pass == 0 || changed_last[j]) ? &*before[j] : nullptr;
                };
                std::vector<const row_tp*> from;
                if (before[k] && pass == 0)
                    from.push_back(&*before[k]);
                else {
                    if (k > 0)
                        if (const row_tp* r = neighbour(k - 1))
                            from.push_back(r);
                    if (k + 1 < n_bins)
                        if (const row_tp* r = neighbour(k + 1))
                            from.push_back(r);
                }
                const bool empty = !before[k];
                for (const row_tp* start : from) {
                    ++my_starts;
                    const model::family_tp family = empty ? start->family : before[k]->family;
                    const std::optional<row_tp> r =
                        refine_from(*start, family, bin, n_bins, vp_max, &my_evaluations, empty);
                    if (r && (!best[k] || r->s < best[k]->s)) {
                        best[k] = r;
                        changed_now[k] = 1;
                    }
                }
                if (pass == 0 && zero_bin == bin
                    && (empty || (before[k]->family == model::family_tp::equal_index && best[k]->s > 0))
                    && (!best[k] || zero_f.s < best[k]->s)) {
                    best[k] = row_tp{zero_c, model::family_tp::equal_index, zero_f.s, zero_f.vp};
                    changed_now[k] = 1;
                }
                added_now[k] = empty && best[k] ? 1 : 0;
            }
            starts += my_starts;
            evaluations += my_evaluations;
        };
        on_threads(n_threads, n_bins, work);
        ++passes;
        bool any = false, any_added = false;
        for (std::size_t k = 0; k < n_bins; ++k) {
            any = any || changed_now[k];
            any_added = any_added || added_now[k];
            if (added_now[k])
                added[k] = 1;
            else if (changed_now[k] && !added[k])
                ever_lowered[k] = 1;
        }
        changed_last = changed_now;
        if (!any)
            break;
        lowering_passes += any_added ? 0 : 1;
    }
    if (statistics) {
        statistics->starts = starts.load();
        statistics->evaluations = evaluations.load();
        statistics->lowered = static_cast<std::int32_t>(std::count(ever_lowered.begin(), ever_lowered.end(), 1));
        statistics->added = static_cast<std::int32_t>(std::count(added.begin(), added.end(), 1));
        statistics->passes = passes;
        statistics->stopped = halted;
    }
    return best;
}

void write_rows(std::ostream& out, const std::vector<std::optional<row_tp>>& rows)
{
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (const std::optional<row_tp>& r = rows[k]) {
            write_table_line(out, static_cast<std::int64_t>(k), r->vp, r->s, r->c.a, r->c.b,
                             r->c.beta, r->c.gamma);
            out << std::flush;
        }
}

}  // namespace frontier
