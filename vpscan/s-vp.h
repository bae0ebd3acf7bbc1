// One configuration of the minimum-s grid search: seven integers and the
// figures derived from them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

// The figures are evaluated with x87 extended intermediates; every rounding
// step below is part of the result, so the format is checked here.
static_assert(std::numeric_limits<long double>::digits == 64,
              "s_vp_tp needs long double with a 64-bit significand (x87 extended)");

// The double nearest to 1/3; multiplied wherever the model divides by 3.
inline constexpr double one_third = 0.3333333333333333;

// Branch-0 amplitudes (a_0, b_0) are the ratios i_a_0 / i_max and
// i_b_0 / i_max; the branch-1 amplitudes are sqrt(1 - q^2) of those ratios,
// paired by one of three cases:
//   equal-index  (i_a_0 == i_b_0):            a_1 = b_1 = sqrt(1 - q_a^2)
//   equal-gamma  (otherwise, i_gamma_0 == i_gamma_1): a_1 = sqrt(1 - q_a^2), b_1 = sqrt(1 - q_b^2)
//   crossed      (all others):                a_1 = sqrt(1 - q_b^2), b_1 = sqrt(1 - q_a^2)
//
// Domain: i_max >= 1 and every index in 0 ... i_max. Nothing is checked.
// A quantity of each branch: an amplitude, a parameter, a branch term.
using pair_tp = std::array<double, 2>;  // indexed by the branch number m

class s_vp_tp {
public:

    std::int32_t i_max_mb;
    std::int32_t i_a_0_mb;
    std::int32_t i_b_0_mb;
    std::int32_t i_beta_0_mb;
    std::int32_t i_beta_1_mb;
    std::int32_t i_gamma_0_mb;
    std::int32_t i_gamma_1_mb;
    double s_mb;
    double vp_mb;
    pair_tp a_mb;
    pair_tp b_mb;
    pair_tp beta_mb;
    pair_tp gamma_mb;
    pair_tp P_mb;

    s_vp_tp(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
            std::int32_t i_beta_1, std::int32_t i_gamma_0, std::int32_t i_gamma_1,
            std::int32_t i_max);

    s_vp_tp(const s_vp_tp&) = delete;
    s_vp_tp& operator=(const s_vp_tp&) = delete;

    // Zero tests on the integer fields alone (never a double compared with 0).
    bool a_m_eq_0(std::int32_t m) const;
    bool b_m_eq_0(std::int32_t m) const;
    bool a_m_eq_b_m_eq_0(std::int32_t m) const;
    bool a_m_eq_b_m(std::int32_t m) const;

    void update_P(std::int32_t m);
    void update_s();
    void update_vp();
};

// The branch quantities, as free functions of the stored doubles, so that a
// scan that tabulates them gets the same bits as the record itself. Each
// returns its extended-precision result unrounded; the caller rounds where it
// stores.
namespace branch {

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
// The branch term by that rule, rounded to double as P_mb stores it.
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
// The rules equal, a_zero and b_zero, the limits of the general rule.
long double P_equal(double x);
long double P_a_zero(double y, double z);
long double P_b_zero(double x, double z);

// sqrt(u (1 - u)) of a ratio u in [0, 1], as Q reads it.
long double root_u_1mu(double u);
// Q_m given the two roots sqrt(z (1 - z)) and sqrt(w (1 - w)).
long double Q(double x, double y, double z, double w, long double root_z, long double root_w);
// T_m as vp adds it: t^2 * (-0.5) / (x^2 + y^2), that is minus T_m.
long double minus_T(double x, double y, double z);

// s from the four branch quantities, in the record's order of additions.
double s_from(double P_0, long double Q_0, double P_1, long double Q_1);

// One step of the vp sum: the extended sum rounded to double, as the field
// that accumulates it stores every partial sum.
double vp_step(double vp, long double term);

}  // namespace branch
