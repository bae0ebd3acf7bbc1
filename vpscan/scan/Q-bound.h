// A lower bound on s over all gammas of a group, from the closed-form maximum
// of Q in gamma.
#pragma once

#include "vpscan/s-vp.h"

#include <cmath>

namespace scan {

// Q_m as a function of w = gamma_m:
//   Q(w) = alpha + beta w + gamma sqrt(w (1 - w)),  gamma = 2 x y sqrt(z (1 - z)) >= 0.
// With w = (1 - cos t) / 2, t in [0, pi], this is
//   alpha + beta / 2 - (beta / 2) cos t + (gamma / 2) sin t,
// whose maximum over the unit interval is alpha + beta / 2 + sqrt(beta^2 + gamma^2) / 2.
struct Q_shape_tp {
    double alpha_mb, beta_mb, gamma_mb;
};

// The shape of Q_m for amplitudes x, y and z = beta_m, root_z = sqrt(z (1 - z)).
inline Q_shape_tp Q_shape(double x, double y, double z, long double root_z)
{
    return {2 * y * y * (1 - z) + z * x * x, z * x * x - y * y * (1 - z),
            2 * x * y * static_cast<double>(root_z)};
}

inline double max_on_unit_interval(const Q_shape_tp& q)
{
    return q.alpha_mb + 0.5 * q.beta_mb
           + 0.5 * std::sqrt(q.beta_mb * q.beta_mb + q.gamma_mb * q.gamma_mb);
}

// Q_0(w) + Q_1(w): the equal-gamma group, gamma_1 = gamma_0.
inline Q_shape_tp sum_same_w(const Q_shape_tp& q0, const Q_shape_tp& q1)
{
    return {q0.alpha_mb + q1.alpha_mb, q0.beta_mb + q1.beta_mb, q0.gamma_mb + q1.gamma_mb};
}

// Q_0(w) + Q_1(1 - w): the crossed group, gamma_1 = 1 - gamma_0 (sqrt(w (1 - w))
// is symmetric, and beta (1 - w) = beta - beta w).
inline Q_shape_tp sum_mirrored_w(const Q_shape_tp& q0, const Q_shape_tp& q1)
{
    return {q0.alpha_mb + q1.alpha_mb + q1.beta_mb, q0.beta_mb - q1.beta_mb,
            q0.gamma_mb + q1.gamma_mb};
}

// How far the bound of any group can move when branch 0 changes from (P_a, a)
// to (P_b, b) and branch 1 stays: |dP - (d alpha + d beta / 2) / 3| +
// |(d beta, d gamma)| / 6 (the anchor rows of fast-scan.cpp).
inline double bound_change(double P_a, const Q_shape_tp& a, double P_b, const Q_shape_tp& b)
{
    const double d_alpha = b.alpha_mb - a.alpha_mb, d_beta = b.beta_mb - a.beta_mb;
    const double d_gamma = b.gamma_mb - a.gamma_mb;
    return std::fabs((P_b - P_a) - (d_alpha + 0.5 * d_beta) * (1.0 / 3))
           + std::sqrt(d_beta * d_beta + d_gamma * d_gamma) * (1.0 / 6);
}

// 1/3 + P_0 + P_1 - Q_max / 3: the least s of a group whose summed Q never
// exceeds Q_max, up to rounding. The computed s differs from that expression
// by less than 1e-15 (a few extended roundings of terms below 4, the
// constant's 2e-17 error, one final rounding), and this double evaluation,
// of its coefficients and of the roots that Q reads, by less than 1e-14 more;
// the grid's w lie inside the unit interval, so the continuous maximum covers
// them. bound_rounding_error is that sum.
inline constexpr double bound_rounding_error = 1.1e-14;

inline double s_bound_without_margin(double P_0, double P_1, double Q_max)
{
    return model::one_third + P_0 + P_1 - Q_max * (1.0 / 3);
}

// The bound that the screen uses lies bound_margin below, ten thousand times
// the rounding error. Checked by tests/vpscan/scan/screen-margin-test.cpp (the bound
// without margin against every group's exact least s up to 16 steps, and on
// slices of the real grid in the slow tests).
inline constexpr double bound_margin = 1e-10;

inline double s_lower_bound(double P_0, double P_1, double Q_max)
{
    return s_bound_without_margin(P_0, P_1, Q_max) - bound_margin;
}

}  // namespace scan
