#include "vpscan/model/branch-terms.h"

#include <cmath>

// Precision: every intermediate below is a long double (64-bit significand).
// A value is rounded to double only where it is stored, or where it is
// handed to sqrtl as its argument (the x87 takes a double there and returns
// an extended result, which stays extended until it is stored).

namespace model {

namespace {
using ld = long double;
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

}  // namespace model
