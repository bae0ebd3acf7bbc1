#include "vpscan/model/accurate.h"

#include "vpscan/model/h-function.h"

#include <cmath>

// Error argument
// ==============
// u = 2^-64, the unit roundoff of long double (64-bit significand, checked in
// branch-terms.h). The inputs x, y, z, w are the record's stored doubles, exact here;
// every bound below is absolute and first order in u.
//
// The general rule. With p = x^2, q = y^2, sigma = p + q, d = p - q and e = d / sigma
// (|e| < 1), ln(x / y) = ln(p / q) / 2 = artanh(e). Putting p = sigma (1 + e) / 2,
// q = sigma (1 - e) / 2 into
//   P = N / (2 d^2) + c 2 p^2 q^2 ln(x / y) / d^3,   c = 1 - 6 z (1 - z),
// and artanh(e) = e + e^3 / 3 + R(e), the terms in 1 / e^3 and 1 / e cancel
// identically (the two summands' huge parts near x = y) and what remains is
//   P = sigma / 6 + d (2 z - 1) / 4 + c sigma h(e),
//   h(e) = (e^2 + e^4) / 24 + (1 - e^2)^2 R(e) / (8 e^3)
//        = sum over k >= 1 of e^(2k) / ((2k - 1)(2k + 1)(2k + 3)),
// every coefficient positive, 0 <= h <= h(1) = 1/12. No step cancels:
//  - d = (x - y)(x + y): x - y is exact where y/2 <= x <= 2y (Sterbenz) and
//    rounded once otherwise, when it is at least half of x + y: |error| <= 3u |d|.
//    sigma: <= 2u sigma. e: <= 6u |e|.
//  - h (h-function.cpp) for e^2 <= 1/4: 26 terms of the series by Horner in
//    e^2, whose tail is below 2^-70; a few u relative in all, plus 12u from e's
//    error (h ~ e^2): <= 16u h <= 2u. For e^2 > 1/4 the closed form:
//    artanh_of (artanh.cpp, no x87 transcendental, the same bits on every processor) is within 9u of
//    artanh(e), and (1 - e^2)^2 artanh(e) / (8 |e|^3) <= 0.31 there (its
//    largest value is at |e| = 1/2), so that rounding costs at most 3u; the
//    three terms of R = artanh(e) - e - e^3/3, each below 1 apart from
//    artanh(e), are rounded once each and multiplied by (1 - e^2)^2 / (8 |e|^3)
//    <= 0.57: at most 2u more; and h'(e) <= 0.2 turns e's error into 2u: h
//    within 7u.
//  - c = 1 - 6 z (1 - z): |c| <= 1, error <= 6u.
//  - The three terms: sigma / 6 <= 1/3 with <= 4u/3 error; |d (2 z - 1) / 4| <= 1/4
//    with <= 2u; |c sigma h| <= 1/6 with <= 2 * 7u (h, sigma <= 2) + 6u / 6 (c) +
//    u (roundings) = 16u; two sums of terms below 1: 2u. In all |error| <= 22u <
//    2^-59 before the rounding to double, and |P| <= 3/4 rounds with at most 2^-54: P_m within 2^-53.9.
//  The series form also covers x = y (two equal stored doubles, which a grid
//  beyond 2^27 steps makes on branch 1): e = 0 gives the limit x^2 / 3.
// The rules equal, a_zero and b_zero: x^2 / 3, y^2 (z - 1)^2 / 2, x^2 z^2 / 2, a few u each.
//
// Q_m = y^2 (1 - z)(2 - w) + z x^2 (1 + w) + 2 x y sqrt(z (1 - z)) sqrt(w (1 - w)):
// three non-negative terms, roots of unrounded arguments, <= 8u relative each;
// Q_m <= 5/2, so <= 20u.
//
// s = ((P_0 - Q_0 / 3) + (P_1 - Q_1 / 3)) + 1/3, from the unrounded P_m: 2 (22u +
// 20u / 3) from the inputs, 5 roundings of numbers below 2: <= 68u < 2^-57.9;
// |s| < 2 rounds with at most 2^-53: s within 2^-52.9.
//
// vp = (P_0 - T_0) + (P_1 - T_1), T_m = t^2 / (2 (x^2 + y^2)) with t a sum of two
// non-negative products (<= 6u relative, T_m <= 1/2): <= 2 (22u + 3u) + 3u < 2^-58.2,
// rounded once (|vp| < 1/2: 2^-55): vp within 2^-54.8.
//
// tests/vpscan/model/accurate-figures-test.cpp checks all of this against MPFR at 512 bits.

namespace model::accurate {

namespace {
using ld = long double;
}  // namespace

P_general_row_tp::P_general_row_tp(double x, double y)
{
    const ld X = x, Y = y;
    const ld sigma = X * X + Y * Y;
    const ld d = (X - Y) * (X + Y);
    const ld e = d / sigma;
    sigma_6_mb = sigma / 6;
    d_4_mb = d / 4;
    sigma_h_mb = sigma * h_of(e).h;
}

long double P_general_row_tp::of_z(double z) const
{
    const ld Z = z;
    const ld c = 1 - 6 * Z * (1 - Z);
    return sigma_6_mb + d_4_mb * (2 * Z - 1) + c * sigma_h_mb;
}

long double P_general(double x, double y, double z) { return P_general_row_tp(x, y).of_z(z); }

long double P(P_rule_tp rule, double x, double y, double z)
{
    switch (rule) {
    case P_rule_tp::equal: {
        const ld X = x;
        return X * X / 3;
    }
    case P_rule_tp::a_zero: return P_a_zero(y, z);
    case P_rule_tp::b_zero: return P_b_zero(x, z);
    case P_rule_tp::general: break;
    }
    return P_general(x, y, z);
}

long double root_u_1mu(double u)
{
    const ld U = u;
    return sqrtl(U * (1 - U));
}

double s_from(long double P_0, long double Q_0, long double P_1, long double Q_1)
{
    ld s = P_0 - Q_0 / 3;
    s += P_1 - Q_1 / 3;
    return static_cast<double>(s + 1.0L / 3);
}

long double vp_share(long double P, long double minus_T, bool T_left_out)
{
    return T_left_out ? P : P + minus_T;
}

double vp_from(long double share_0, long double share_1)
{
    return static_cast<double>(share_0 + share_1);
}

}  // namespace model::accurate
