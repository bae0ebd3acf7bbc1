// The accurate arithmetic of a configuration's figures: the formulas of the
// compatible one (same rules, same case table, same zero predicates),
// evaluated so that every P_m, s and vp lies within 2^-52 of its exact value
// at the record's stored doubles, on any grid (accurate.cpp gives the
// argument). Every function returns its extended-precision result unrounded;
// the caller rounds where it stores, as in model::compatible.
#pragma once

#include "vpscan/model/branch-terms.h"

namespace model::accurate {

// The general rule of the branch term (x > 0, y > 0), written without the cancellation
// of its two summands near x = y; at x = y it gives the limit x^2 / 3.
// Split like compatible::P_general_row_tp: everything that depends on x and y
// alone once, the rest per z; of_z(z) is the same bits however it is reached.
class P_general_row_tp {
public:
    P_general_row_tp(double x, double y);
    long double of_z(double z) const;

private:
    long double sigma_6_mb, d_4_mb, sigma_h_mb;
};
long double P_general(double x, double y, double z);

// The branch term by the record's rule (equal, a_zero and b_zero are the limits of general).
long double P(P_rule_tp rule, double x, double y, double z);

// sqrt(u (1 - u)) without rounding its argument to double.
long double root_u_1mu(double u);

// s = 1/3 + (P_0 - Q_0 / 3) + (P_1 - Q_1 / 3), rounded once. Never increases
// when Q_0 or Q_1 grows: every step is a correctly rounded, monotone operation.
double s_from(long double P_0, long double Q_0, long double P_1, long double Q_1);

// A branch's share of vp, P_m - T_m (minus_T = -T_m), or P_m alone where T_m
// is left out; vp is the sum of the two shares, rounded once.
long double vp_share(long double P, long double minus_T, bool T_left_out);
double vp_from(long double share_0, long double share_1);

}  // namespace model::accurate
