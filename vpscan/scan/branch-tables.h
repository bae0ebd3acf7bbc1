// The grid's ratios and, for one pair of amplitudes, the branch quantities at
// every beta: what the scan reads instead of building records.
#pragma once

#include "vpscan/scan/Q-bound.h"
#include "vpscan/model/accurate.h"
#include "vpscan/model/arithmetic.h"
#include "vpscan/model/compatible.h"
#include "vpscan/s-vp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan {

// The ratios of the grid 0 ... n and the roots that the record derives from
// them, in the arithmetic that evaluates the figures.
struct grid_tp {
    std::int32_t n_mb;
    model::arithmetic_tp arithmetic_mb;
    std::vector<double> ratio_mb;       // i / n, as stored
    std::vector<long double> root_mb;   // sqrt(u (1 - u)) of that ratio, extended
    std::vector<double> root_approx_mb; // the same rounded to double
    std::vector<double> complement_mb;  // sqrt(1 - (i / n)^2)

    explicit grid_tp(std::int32_t n, model::arithmetic_tp arithmetic = model::arithmetic_tp::compatible);

    double ratio(std::int32_t i) const { return ratio_mb[static_cast<std::size_t>(i)]; }
    long double root(std::int32_t i) const { return root_mb[static_cast<std::size_t>(i)]; }
    double complement(std::int32_t i) const { return complement_mb[static_cast<std::size_t>(i)]; }
};

// One branch of a configuration at one beta index, all but its gamma.
struct branch_tp {
    double x_mb, y_mb, z_mb;
    long double root_z_mb;
    double P_mb;         // as the record's field stores it
    long double P_ext_mb; // what s and vp read: P_mb itself (compatible) or unrounded (accurate)
    bool T_left_out_mb;
    Q_shape_tp shape_mb;
    // P - T in double arithmetic: the branch's share of vp for the screen,
    // within vp_share_error of the share that the record's vp adds. The
    // record's own T (an extended division) is left to vp_of, which only
    // the few groups that pass the screen reach.
    double vp_share_mb;

    // Q_m at gamma index i_gamma, exactly as the record computes it.
    long double Q(const grid_tp& grid, std::int32_t i_gamma) const
    {
        return model::Q(x_mb, y_mb, z_mb, grid.ratio(i_gamma), root_z_mb, grid.root(i_gamma));
    }
};

using branch_table_tp = std::vector<branch_tp>;

// The branch with amplitudes x, y at every beta index 0 ... n, its branch term
// by the given rule; T_left_out where both amplitudes vanish.
branch_table_tp branch_table(const grid_tp& grid, double x, double y, model::P_rule_tp rule,
                             bool T_left_out);

// The three tables of an amplitude pair i_a_0 != i_b_0: branch 0, branch 1
// with equal gamma, and branch 1 crossed (its amplitudes changed places).
struct pair_tables_tp {
    branch_table_tp branch_0, equal_gamma, crossed;
};
pair_tables_tp pair_tables(const grid_tp& grid, std::int32_t i_a_0, std::int32_t i_b_0);

// vp after adding one branch to the partial sum vp, in the record's own order.
double vp_after(double vp, const branch_tp& b);

// |vp_share_mb - (P - T)| for the P and T that the record's vp adds, P_m
// rounded or not. T = t^2 / (2 (x^2 + y^2)) in double is within 13 units of
// 2^-53 of its value relative (t within 4 of them, t^2 within 9, the
// reciprocal within 3, one product), and |T| <= (x^2 + y^2) / 2 <= 1 since
// t <= max(x^2, y^2): 1.5e-15. P_mb is within 1.2e-16 of P_ext, and the
// sum is one more rounding. Checked by tests/vpscan/scan/screen-margin-test.cpp.
inline constexpr double vp_share_error = 2e-15;

// The figures of a configuration of these two branches, bit for bit as the
// record computes them in the grid's arithmetic: vp, and s from the two Q_m.
double vp_of(const grid_tp& grid, const branch_tp& b0, const branch_tp& b1);
inline double s_of(const grid_tp& grid, const branch_tp& b0, long double Q_0, const branch_tp& b1,
                   long double Q_1)
{
    if (grid.arithmetic_mb == model::arithmetic_tp::accurate)
        return model::accurate::s_from(b0.P_ext_mb, Q_0, b1.P_ext_mb, Q_1);
    return model::compatible::s_from(b0.P_mb, Q_0, b1.P_mb, Q_1);
}

// Q_m of one branch at every gamma 0 ... n of its beta row, into out[0 ... n]:
// exact (the record's extended values), or approximate (double arithmetic on
// the branch's Q shape, within Q_approx_error of the exact values).
void Q_exact_row(const grid_tp& grid, const branch_tp& b, long double* out);
void Q_approx_row(const grid_tp& grid, const branch_tp& b, double* out);

// |approximate Q - exact Q| stays below this: the shape's three coefficients
// and the double roots each carry a few roundings of numbers below 4 (about
// 1e-15 in all). Checked by tests/vpscan/scan/screen-margin-test.cpp.
inline constexpr double Q_approx_error = 4e-15;

// The approximate s of every offer of a group, from branch 0's approximate Q
// row and branch 1's Q evaluated as Q_approx_row does, in the same pass:
// out[g] for gamma_0 = g, with gamma_1 = g (equal gamma) or n - g (crossed;
// the offer gamma_0 = n / 2 is not made and gets +inf).
void approx_s_row(const grid_tp& grid, double P_0, const double* Q_0_row, const branch_tp& b1,
                  bool crossed, double* out);

// Each approximate s lies within s_approx_error of the exact s: twice
// Q_approx_error over 3 and a few roundings of numbers below 2. Offers whose
// approximation lies more than candidate_window above the least one cannot
// reach the exact least s (which needs 2 s_approx_error). Checked by
// tests/vpscan/scan/screen-margin-test.cpp.
inline constexpr double s_approx_error = 5e-15;
inline constexpr double candidate_window = 1e-12;

}  // namespace scan
