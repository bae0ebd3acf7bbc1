// The compatible arithmetic: the record's own rounding steps (s_vp_tp),
// which reproduce the fixed 100-step table and stored tables bit for bit.
// Each function returns its extended-precision result unrounded unless it
// says otherwise; the caller rounds where it stores.
#pragma once

#include "vpscan/model/branch-terms.h"

namespace model::compatible {

// The branch term by a rule, rounded to double as P_mb stores it.
double P(P_rule_tp rule, double x, double y, double z);

// The general rule of the branch term (x > 0, y > 0, x != y).
long double P_general(double x, double y, double z);

// The general rule split at z: everything that depends on x and y alone (the powers,
// d^2, d^3, the logarithm) once, the rest per z. The operations are the very
// ones of P_general, in the same order, and the parts are kept in extended
// precision, so of_z(z) equals P_general(x, y, z) bit for bit; P_general is
// written through it.
class P_general_row_tp {
public:
    P_general_row_tp(double x, double y);
    long double of_z(double z) const;

private:
    long double x6_mb, y6_mb, x4_y2_mb, x2_y4_mb, two_d2_mb, log_factor_mb, log_ratio_mb;
};
// The rule equal, the limit of the general rule at x = y.
long double P_equal(double x);

// sqrt(u (1 - u)) of a ratio u in [0, 1], as Q reads it.
long double root_u_1mu(double u);

// s from the four branch quantities, in the record's order of additions.
double s_from(double P_0, long double Q_0, double P_1, long double Q_1);

// One step of the vp sum: the extended sum rounded to double, as the field
// that accumulates it stores every partial sum.
double vp_step(double vp, long double term);

}  // namespace model::compatible
