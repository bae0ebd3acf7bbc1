#include "vpscan/model/compatible.h"

#include <cmath>

// Precision: every intermediate below is a long double (64-bit significand).
// A value is rounded to double only where it is stored in a field, or where it
// is handed to sqrtl/logl as their argument (the x87 takes a double there and
// returns an extended result, which stays extended until it is stored).

namespace model::compatible {

namespace {
using ld = long double;
}  // namespace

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

}  // namespace model::compatible
