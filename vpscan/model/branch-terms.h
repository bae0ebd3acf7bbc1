// The branch quantities that both arithmetics share, as free functions of
// the stored doubles, so that a scan that tabulates them gets the same bits
// as the record itself. Each returns its extended-precision result
// unrounded; the caller rounds where it stores.
#pragma once

#include <cstdint>
#include <limits>

// The figures are evaluated with x87 extended intermediates; every rounding
// step is part of the result, so the format is checked here.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the model needs long double with a 64-bit significand (x87 extended)");

namespace model {

// The double nearest to 1/3; multiplied wherever the compatible arithmetic
// divides by 3.
inline constexpr double one_third = 0.3333333333333333;

// The argument of a library function (sqrtl, logl), rounded to double as
// the FPU takes it; the result stays extended.
inline long double as_double(long double v) { return static_cast<double>(v); }

// i / i_max, the quotient rounded once to double: the amplitudes and
// parameters exactly as the record stores them.
double ratio(std::int32_t i, std::int32_t i_max);

// sqrt(1 - q^2), the branch-1 amplitude of a branch-0 one, for q in [0, 1]:
// the square and the difference in extended precision, the root rounded
// once to double. The grid hands the root its argument as the FPU takes a
// library function's, rounded to double (as_double); any other
// configuration (the continuous families) keeps it extended.
enum class root_argument_tp { as_double, extended };
double complement_root(long double q, root_argument_tp argument);
// The grid's: q = i / i_max unrounded, the argument as_double, exactly as
// the record stores a_1 and b_1.
inline double complement_root(std::int32_t i, std::int32_t i_max)
{
    return complement_root(static_cast<long double>(i) / i_max, root_argument_tp::as_double);
}

// Which formula gives the branch term: a_m = b_m, a_m = 0, b_m = 0, or none
// of these (tested in this order).
enum class P_rule_tp { equal, a_zero, b_zero, general };
P_rule_tp P_rule(bool equal_index, bool a_zero, bool b_zero);

// The rules a_zero and b_zero, limits of the general rule.
long double P_a_zero(double y, double z);
long double P_b_zero(double x, double z);

// Q_m given the two roots sqrt(z (1 - z)) and sqrt(w (1 - w)).
long double Q(double x, double y, double z, double w, long double root_z, long double root_w);
// T_m as vp adds it: t^2 * (-0.5) / (x^2 + y^2), that is minus T_m.
long double minus_T(double x, double y, double z);

}  // namespace model
