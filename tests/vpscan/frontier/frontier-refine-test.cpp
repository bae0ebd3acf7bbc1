// The refinement of the 100-step grid's rows: never worse than the grid, the
// same for every thread count, every row a member of its family inside its
// bin with figures within 2^-52 of MPFR, and its least s within 1e-12 of an
// independent multi-start search.
#include "vpscan/frontier/refine.h"

#include "vpscan/model/families.h"
#include "vpscan/min-s-vps.h"

#include "tests/vpscan/exact-figures.h"

#include <gtest/gtest.h>
#include <nlopt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using model::configuration_tp;
using model::family_tp;
using frontier::row_tp;
using rows_tp = std::vector<std::optional<row_tp>>;

constexpr std::size_t n_bins = 1000;

rows_tp rows_of_grid(std::int32_t n_steps)
{
    min_s_vps_tp store(n_steps, static_cast<std::int32_t>(n_bins), model::arithmetic_tp::accurate);
    for (std::int32_t i = 0; i < n_steps; ++i)
        store.sample_slice(i);
    return frontier::rows_of(store);
}

const rows_tp& grid_rows()
{
    static const rows_tp rows = rows_of_grid(100);
    return rows;
}

const rows_tp& refined_rows()
{
    static const rows_tp rows = frontier::refine(grid_rows(), 1);
    return rows;
}

std::string shown(const row_tp& r)
{
    char text[400];
    std::snprintf(text, sizeof text, "%s s %a vp %a: a (%a, %a) b (%a, %a) beta (%a, %a) gamma (%a, %a)",
                  model::family_name(r.family), r.s, r.vp, r.c.a[0], r.c.a[1], r.c.b[0], r.c.b[1],
                  r.c.beta[0], r.c.beta[1], r.c.gamma[0], r.c.gamma[1]);
    return text;
}

TEST(refine, never_worse_than_the_grid_and_the_same_bins)
{
    const rows_tp& grid = grid_rows();
    const rows_tp& refined = refined_rows();
    ASSERT_EQ(grid.size(), refined.size());
    int lowered = 0;
    for (std::size_t k = 0; k < grid.size(); ++k) {
        ASSERT_EQ(grid[k].has_value(), refined[k].has_value()) << k;
        if (!grid[k])
            continue;
        EXPECT_LE(refined[k]->s, grid[k]->s) << k;
        lowered += refined[k]->s < grid[k]->s ? 1 : 0;
    }
    // Every bin but the top one (s = 0 at vp = 1/12 on the grid already).
    EXPECT_GE(lowered, 83);
}

// A coarse grid leaves bins empty (3 steps: 6 of the 84 up to vp = 1/12, 10 steps: 74);
// the refinement fills them from their neighbours and reaches the table of
// the 100-step grid, every bin from vp = 0 to the one holding 1/12 and none
// above.
TEST(refine, a_coarse_grid_gives_the_fine_grids_table)
{
    const rows_tp& fine = refined_rows();
    const std::size_t top = static_cast<std::size_t>(*bin_index_of(1.0 / 12, n_bins));
    for (const std::int32_t n_steps : {3, 10}) {
        const rows_tp grid = rows_of_grid(n_steps);
        frontier::refine_statistics_tp statistics;
        const rows_tp coarse = frontier::refine(grid, 1, &statistics);
        ASSERT_EQ(coarse.size(), fine.size());
        int empty = 0;
        for (std::size_t k = 0; k <= top; ++k)
            empty += grid[k] ? 0 : 1;
        EXPECT_GT(empty, 5) << n_steps << " steps should leave bins empty";
        EXPECT_EQ(statistics.added, empty) << n_steps << " steps";
        for (std::size_t k = 0; k < n_bins; ++k) {
            ASSERT_EQ(coarse[k].has_value(), k <= top) << n_steps << " steps, bin " << k;
            if (k > top)
                continue;
            ASSERT_TRUE(fine[k]) << k;
            EXPECT_NEAR(coarse[k]->s, fine[k]->s, 1e-15) << n_steps << " steps, bin " << k << ": "
                                                           << shown(*coarse[k]) << " against " << shown(*fine[k]);
            EXPECT_NEAR(coarse[k]->vp, fine[k]->vp, 1e-14) << n_steps << " steps, bin " << k;
        }
    }
}

// A row as --digits 17 writes it, read back.
double printed(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::strtod(text, nullptr);
}

TEST(refine, rows_are_members_of_their_family_in_their_bin_with_exact_figures)
{
    const rows_tp& grid = grid_rows();
    const rows_tp& refined = refined_rows();
    for (std::size_t k = 0; k < refined.size(); ++k) {
        if (!refined[k] || refined[k]->s == grid[k]->s)
            continue;
        const row_tp& r = *refined[k];
        configuration_tp c = r.c;
        for (auto* pair : {&c.a, &c.b, &c.beta, &c.gamma})
            for (double& v : *pair)
                v = printed(v);
        EXPECT_TRUE(model::is_member(r.family, c)) << k << ": " << shown(r);
        const exact_figures::figures_tp e = exact_figures::of_any(c.a, c.b, c.beta, c.gamma);
        EXPECT_LE(std::fabs(r.s - e.s), 0x1p-52L) << k << ": " << shown(r);
        EXPECT_LE(std::fabs(r.vp - e.vp), 0x1p-52L) << k << ": " << shown(r);
        EXPECT_EQ(bin_index_of(r.vp, n_bins), static_cast<std::int32_t>(k)) << shown(r);
        EXPECT_EQ(model::figures_of(c).s, r.s) << k;
    }
}

TEST(refine, the_same_rows_for_every_thread_count)
{
    const rows_tp& one = refined_rows();
    for (int n_threads : {2, 3, 8}) {
        const rows_tp many = frontier::refine(grid_rows(), n_threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t k = 0; k < one.size(); ++k) {
            ASSERT_EQ(many[k].has_value(), one[k].has_value());
            if (one[k]) {
                EXPECT_EQ(many[k]->s, one[k]->s) << n_threads << " threads, bin " << k;
                EXPECT_EQ(many[k]->c.a, one[k]->c.a) << n_threads << " threads, bin " << k;
                EXPECT_EQ(many[k]->c.beta, one[k]->c.beta) << n_threads << " threads, bin " << k;
                EXPECT_EQ(many[k]->c.gamma, one[k]->c.gamma) << n_threads << " threads, bin " << k;
            }
        }
    }
}

// The reference: the least s of bin k by a method that shares nothing with
// the refinement but figures_of. The frontier falls with vp, so the least s
// of a bin is approached at its upper edge: for each (b_0, beta_0, beta_1,
// gamma) of the equal-gamma and the crossed families, a_0 is found by
// bisection where vp crosses the edge (every crossing on a scan of a_0 is
// tried), and Nelder-Mead (derivative-free) minimises s over the other four
// from random starts and from the grid's row, each result restarted until it
// stops improving. The top bin, which vp = 1/12 does not leave, is searched
// over all five parameters with vp kept in the bin.
struct reference_problem_tp {
    family_tp family;
    double target;       // vp at the edge
    double low, high;    // the bin
    bool edge;           // a_0 from the edge, else a variable
    long evaluations = 0;
};

configuration_tp member(const reference_problem_tp& p, double a_0, const double* v)
{
    return model::member_of(p.family, a_0, v[0], v[1], v[2], v[3]);
}

double s_on_edge(const reference_problem_tp& p, const double* v)
{
    constexpr int scan = 32;
    double best = std::numeric_limits<double>::infinity();
    double a_before = 0, g_before = model::figures_of(member(p, 0, v)).vp - p.target;
    for (int i = 1; i <= scan; ++i) {
        const double a = static_cast<double>(i) / scan;
        const double g = model::figures_of(member(p, a, v)).vp - p.target;
        if ((g_before < 0) != (g < 0)) {
            double lo = a_before, hi = a;  // vp - target changes sign between them
            const bool rising = g_before < 0;
            for (int step = 0; step < 200; ++step) {
                const double mid = lo + (hi - lo) / 2;
                if (mid <= lo || mid >= hi)
                    break;
                const bool below = model::figures_of(member(p, mid, v)).vp < p.target;
                (below == rising ? lo : hi) = mid;
            }
            for (double root : {lo, hi}) {
                const model::figures_tp f = model::figures_of(member(p, root, v));
                if (f.vp >= p.low && f.vp < p.high)
                    best = std::fmin(best, f.s);
            }
        }
        a_before = a, g_before = g;
    }
    return best;
}

double reference_objective(unsigned, const double* v, double*, void* data)
{
    auto* p = static_cast<reference_problem_tp*>(data);
    ++p->evaluations;
    if (p->edge)
        return s_on_edge(*p, v);
    const model::figures_tp f = model::figures_of(member(*p, v[4], v));
    return f.vp >= p->low && f.vp < p->high ? f.s : 1.0;
}

struct nlopt_deleter_tp {
    void operator()(nlopt_opt o) const { nlopt_destroy(o); }
};

double nelder_mead(reference_problem_tp& p, std::vector<double>& v)
{
    const unsigned n = static_cast<unsigned>(v.size());
    const std::unique_ptr<nlopt_opt_s, nlopt_deleter_tp> o(nlopt_create(NLOPT_LN_NELDERMEAD, n));
    const std::vector<double> lower(n, 0.0), upper(n, 1.0);
    nlopt_set_lower_bounds(o.get(), lower.data());
    nlopt_set_upper_bounds(o.get(), upper.data());
    nlopt_set_min_objective(o.get(), reference_objective, &p);
    nlopt_set_xtol_abs1(o.get(), 1e-13);
    nlopt_set_ftol_abs(o.get(), 1e-18);
    nlopt_set_maxeval(o.get(), 4000);
    const std::vector<double> step(n, 0.02);
    nlopt_set_initial_step(o.get(), step.data());
    double s = 0;
    nlopt_optimize(o.get(), v.data(), &s);
    return s;
}

double reference_least_s(std::size_t k, const row_tp& grid_row)
{
    const double width = 1.0 / (n_bins - 1);
    reference_problem_tp p{};
    p.low = k == 0 ? -1.5 * width : (static_cast<double>(k) - 0.5) * width;
    p.high = (static_cast<double>(k) + 0.5) * width;
    p.target = p.high - 2e-15;
    p.edge = p.high < 1.0 / 12;
    std::mt19937_64 random(k);
    std::uniform_real_distribution<double> unit(0, 1);
    double best = std::numeric_limits<double>::infinity();
    for (family_tp family : {family_tp::equal_gamma, family_tp::crossed}) {
        p.family = family;
        std::vector<std::vector<double>> starts;
        // The grid's row, as these variables (a crossed row read as either family).
        const configuration_tp& g = grid_row.c;
        starts.push_back({g.b[0], g.beta[0], g.beta[1], g.gamma[0], g.a[0]});
        starts.push_back({g.b[0], g.beta[0], 1 - g.beta[1], g.gamma[0], g.a[0]});
        for (int i = 0; i < 6; ++i)
            starts.push_back({unit(random), unit(random), unit(random), unit(random), unit(random)});
        for (std::vector<double> v : starts) {
            if (p.edge)
                v.resize(4);
            double s = nelder_mead(p, v);
            for (int restart = 0; restart < 6; ++restart) {
                const double again = nelder_mead(p, v);
                if (!(again < s - 1e-16))
                    break;
                s = again;
            }
            best = std::fmin(best, s);
        }
    }
    return best;
}

// Bins of every kind: the corner at vp = 0, the concave part below 0.003,
// the bifurcation near vp = 0.01546, the flat part near 1/12 and the top bin.
class refine_against_reference : public testing::TestWithParam<std::size_t> {};

TEST_P(refine_against_reference, least_s_within_1e_12)
{
    const std::size_t k = GetParam();
    const row_tp& grid = *grid_rows()[k];
    const row_tp& refined = *refined_rows()[k];
    const double reference = reference_least_s(k, grid);
    EXPECT_LE(refined.s, reference + 1e-12) << "bin " << k << ": reference " << reference << ", "
                                             << shown(refined);
    EXPECT_GE(refined.s, reference - 1e-12) << "bin " << k << ": the reference " << reference
                                             << " missed " << shown(refined);
}

INSTANTIATE_TEST_SUITE_P(bins, refine_against_reference,
                         testing::Values(0, 1, 2, 5, 15, 16, 40, 70, 82, 83));

}  // namespace
