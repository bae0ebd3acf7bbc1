#include "s-vp.h"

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

long double P_general(double x, double y, double z)
{
    const ld X = x, Y = y, Z = z;
    const ld x2 = X * X, y2 = Y * Y;
    const ld x4 = x2 * x2, y4 = y2 * y2;
    const ld x6 = x2 * x4, y6 = y2 * y4;
    const ld d = x2 - y2;
    const ld d2 = d * d;
    const ld d3 = d * d2;
    // The four terms of the numerator, added left to right.
    const ld numerator = x6 * (Z * Z) + y6 * ((1 - Z) * (1 - Z))
                         + x4 * y2 * Z * (4 - 7 * Z) + x2 * y4 * (1 - Z) * (7 * Z - 3);
    // x / y is rounded to double before the logarithm, whose result stays extended.
    const ld log_ratio = logl(static_cast<double>(X / Y));
    // Near x = y both summands reach ~1e8 and cancel to ~1/3: this is where the
    // extended intermediates matter.
    return numerator / (2 * d2) + (1 - 6 * Z * (1 - Z)) * (2 * x4 * y4 / d3) * log_ratio;
}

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

}  // namespace branch

namespace {
// sqrt(1 - q^2) of an unrounded ratio; the square stays extended, the
// argument is rounded to double as the FPU takes it.
double one_minus_square_root(long double q) { return sqrtl(static_cast<double>(1 - q * q)); }
}  // namespace

s_vp_tp::s_vp_tp(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
                 std::int32_t i_beta_1, std::int32_t i_gamma_0, std::int32_t i_gamma_1,
                 std::int32_t i_max)
    : i_max_mb{i_max}, i_a_0_mb{i_a_0}, i_b_0_mb{i_b_0}, i_beta_0_mb{i_beta_0},
      i_beta_1_mb{i_beta_1}, i_gamma_0_mb{i_gamma_0}, i_gamma_1_mb{i_gamma_1}
{
    const long double denominator = i_max;
    const long double q_a = i_a_0 / denominator;
    const long double q_b = i_b_0 / denominator;
    a_mb[0] = static_cast<double>(q_a);
    b_mb[0] = static_cast<double>(q_b);
    beta_mb = {static_cast<double>(i_beta_0 / denominator),
               static_cast<double>(i_beta_1 / denominator)};
    gamma_mb = {static_cast<double>(i_gamma_0 / denominator),
                static_cast<double>(i_gamma_1 / denominator)};

    if (i_a_0 == i_b_0) {
        a_mb[1] = b_mb[1] = one_minus_square_root(q_a);
    } else if (i_gamma_0 == i_gamma_1) {
        a_mb[1] = one_minus_square_root(q_a);
        b_mb[1] = one_minus_square_root(q_b);
    } else {
        a_mb[1] = one_minus_square_root(q_b);
        b_mb[1] = one_minus_square_root(q_a);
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
    const double x = a_mb[m], y = b_mb[m], z = beta_mb[m];
    long double P;
    if (a_m_eq_b_m(m))
        P = branch::P_equal(x);
    else if (a_m_eq_0(m))
        P = branch::P_a_zero(y, z);
    else if (b_m_eq_0(m))
        P = branch::P_b_zero(x, z);
    else
        P = branch::P_general(x, y, z);
    P_mb[m] = static_cast<double>(P);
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
        vp_mb = static_cast<double>(static_cast<long double>(vp_mb) + P_mb[m]);
        if (!a_m_eq_b_m_eq_0(m))
            vp_mb = static_cast<double>(vp_mb + branch::minus_T(a_mb[m], b_mb[m], beta_mb[m]));
    }
}
