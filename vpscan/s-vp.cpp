#include "vpscan/s-vp.h"

#include <cmath>

// Precision: every intermediate below is a long double (64-bit significand).
// A value is rounded to double only where it is stored in a field, or where it
// is handed to sqrtl/logl as their argument (the x87 takes a double there and
// returns an extended result, which stays extended until it is stored).

namespace branch {

namespace {
using ld = long double;

// The argument of a library function, rounded to double as the FPU takes it.
ld as_double(ld v) { return static_cast<double>(v); }
}  // namespace

double ratio(std::int32_t i, std::int32_t i_max)
{
    return static_cast<double>(static_cast<ld>(i) / i_max);
}

double complement_root(ld q, root_argument_tp argument)
{
    const ld difference = 1 - q * q;
    return static_cast<double>(
        sqrtl(argument == root_argument_tp::as_double ? as_double(difference) : difference));
}

P_rule_tp P_rule(bool equal_index, bool a_zero, bool b_zero)
{
    if (equal_index)
        return P_rule_tp::equal;
    if (a_zero)
        return P_rule_tp::a_zero;
    if (b_zero)
        return P_rule_tp::b_zero;
    return P_rule_tp::general;
}

double P(P_rule_tp rule, double x, double y, double z)
{
    switch (rule) {
    case P_rule_tp::equal: return static_cast<double>(P_equal(x));
    case P_rule_tp::a_zero: return static_cast<double>(P_a_zero(y, z));
    case P_rule_tp::b_zero: return static_cast<double>(P_b_zero(x, z));
    case P_rule_tp::general: break;
    }
    return static_cast<double>(P_general(x, y, z));
}

long double P_equal(double x)
{
    const ld X = x;
    return X * X * ld{one_third};
}

long double P_a_zero(double y, double z)
{
    const ld Y = y, Z = z;
    return ld{0.5} * (Y * Y) * ((Z - 1) * (Z - 1));
}

long double P_b_zero(double x, double z)
{
    const ld X = x, Z = z;
    return ld{0.5} * (X * X) * (Z * Z);
}

P_general_row_tp::P_general_row_tp(double x, double y)
{
    const ld X = x, Y = y;
    const ld x2 = X * X, y2 = Y * Y;
    const ld x4 = x2 * x2, y4 = y2 * y2;
    x6_mb = x2 * x4;
    y6_mb = y2 * y4;
    // x4 * y2 * Z * (4 - 7 Z) is ((x4 * y2) * Z) * (4 - 7 Z): its first product
    // depends on x and y alone. Likewise x2 * y4 and 2 x4 y4 / d3 below.
    x4_y2_mb = x4 * y2;
    x2_y4_mb = x2 * y4;
    const ld d = x2 - y2;
    const ld d2 = d * d;
    const ld d3 = d * d2;
    two_d2_mb = 2 * d2;
    log_factor_mb = 2 * x4 * y4 / d3;
    // x / y is rounded to double before the logarithm, whose result stays extended.
    log_ratio_mb = logl(static_cast<double>(X / Y));
}

long double P_general_row_tp::of_z(double z) const
{
    const ld Z = z;
    // The four terms of the numerator, added left to right.
    const ld numerator = x6_mb * (Z * Z) + y6_mb * ((1 - Z) * (1 - Z))
                         + x4_y2_mb * Z * (4 - 7 * Z) + x2_y4_mb * (1 - Z) * (7 * Z - 3);
    // Near x = y both summands reach ~1e8 and cancel to ~1/3: this is where the
    // extended intermediates matter.
    return numerator / two_d2_mb + (1 - 6 * Z * (1 - Z)) * log_factor_mb * log_ratio_mb;
}

long double P_general(double x, double y, double z) { return P_general_row_tp(x, y).of_z(z); }

long double root_u_1mu(double u)
{
    const ld U = u;
    return sqrtl(as_double(U * (1 - U)));
}

long double Q(double x, double y, double z, double w, long double root_z, long double root_w)
{
    const ld X = x, Y = y, Z = z, W = w;
    return Y * Y * (1 - Z) * (2 - W) + Z * (X * X) * (1 + W) + 2 * X * Y * root_z * root_w;
}

long double minus_T(double x, double y, double z)
{
    const ld X = x, Y = y, Z = z;
    const ld x2 = X * X, y2 = Y * Y;
    const ld t = Z * x2 + (1 - Z) * y2;
    return t * t * ld{-0.5} / (x2 + y2);
}

double s_from(double P_0, long double Q_0, double P_1, long double Q_1)
{
    // One extended accumulator, rounded once at the end.
    ld s = 0;
    s += P_0;
    s += ld{-one_third} * Q_0;
    s += P_1;
    s += ld{-one_third} * Q_1;
    return static_cast<double>(s + ld{one_third});
}

double vp_step(double vp, long double term) { return static_cast<double>(vp + term); }

}  // namespace branch

s_vp_tp::s_vp_tp(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
                 std::int32_t i_beta_1, std::int32_t i_gamma_0, std::int32_t i_gamma_1,
                 std::int32_t i_max)
    : i_max_mb{i_max}, i_a_0_mb{i_a_0}, i_b_0_mb{i_b_0}, i_beta_0_mb{i_beta_0},
      i_beta_1_mb{i_beta_1}, i_gamma_0_mb{i_gamma_0}, i_gamma_1_mb{i_gamma_1}
{
    using branch::complement_root;
    using branch::ratio;
    a_mb[0] = ratio(i_a_0, i_max);
    b_mb[0] = ratio(i_b_0, i_max);
    beta_mb = {ratio(i_beta_0, i_max), ratio(i_beta_1, i_max)};
    gamma_mb = {ratio(i_gamma_0, i_max), ratio(i_gamma_1, i_max)};

    if (i_a_0 == i_b_0) {
        a_mb[1] = b_mb[1] = complement_root(i_a_0, i_max);  // one root serves both
    } else if (i_gamma_0 == i_gamma_1) {
        a_mb[1] = complement_root(i_a_0, i_max);
        b_mb[1] = complement_root(i_b_0, i_max);
    } else {
        a_mb[1] = complement_root(i_b_0, i_max);
        b_mb[1] = complement_root(i_a_0, i_max);
    }

    update_P(0);
    update_P(1);
    update_s();
    update_vp();
}

bool s_vp_tp::a_m_eq_0(std::int32_t m) const
{
    const bool same_gamma = i_gamma_1_mb == i_gamma_0_mb;
    switch (m) {
    case 0: return i_a_0_mb == 0;
    case 1: return (i_a_0_mb == i_max_mb && same_gamma) || (i_b_0_mb == i_max_mb && !same_gamma);
    default: return false;
    }
}

bool s_vp_tp::b_m_eq_0(std::int32_t m) const
{
    const bool same_gamma = i_gamma_1_mb == i_gamma_0_mb;
    switch (m) {
    case 0: return i_b_0_mb == 0;
    case 1: return (i_b_0_mb == i_max_mb && same_gamma) || (i_a_0_mb == i_max_mb && !same_gamma);
    default: return false;
    }
}

bool s_vp_tp::a_m_eq_b_m_eq_0(std::int32_t m) const { return a_m_eq_b_m(m) && a_m_eq_0(m); }

bool s_vp_tp::a_m_eq_b_m(std::int32_t) const { return i_a_0_mb == i_b_0_mb; }

void s_vp_tp::update_P(std::int32_t m)
{
    // The rules equal, a_zero and b_zero are the limits of the general rule where it would divide by zero or
    // take the logarithm of 0 or of infinity.
    const branch::P_rule_tp rule = branch::P_rule(a_m_eq_b_m(m), a_m_eq_0(m), b_m_eq_0(m));
    P_mb[m] = branch::P(rule, a_mb[m], b_mb[m], beta_mb[m]);
}

void s_vp_tp::update_s()
{
    long double Q_m[2];
    for (int m = 0; m < 2; ++m)
        Q_m[m] = branch::Q(a_mb[m], b_mb[m], beta_mb[m], gamma_mb[m],
                           branch::root_u_1mu(beta_mb[m]), branch::root_u_1mu(gamma_mb[m]));
    s_mb = branch::s_from(P_mb[0], Q_m[0], P_mb[1], Q_m[1]);
}

void s_vp_tp::update_vp()
{
    // vp accumulates in its field: every partial sum is rounded to double.
    vp_mb = 0;
    for (int m = 0; m < 2; ++m) {
        vp_mb = branch::vp_step(vp_mb, P_mb[m]);
        // T_m would be 0 / 0 where both amplitudes vanish (P_m is 0 there).
        if (!a_m_eq_b_m_eq_0(m))
            vp_mb = branch::vp_step(vp_mb, branch::minus_T(a_mb[m], b_mb[m], beta_mb[m]));
    }
}
