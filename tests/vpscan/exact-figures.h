// The figures of a configuration evaluated exactly enough to judge any
// double-precision arithmetic: the formulas as written, in MPFR at 512 bits,
// at the very doubles a record stores (its amplitudes and parameters) and by
// the rules its zero predicates choose. The general rule is evaluated in its original,
// cancelling form; near x = y it loses about 3 log2(1 / |d|) bits, at most
// some 170 of 512 for two distinct doubles, which leaves far more than the
// 2^-52 that is checked.
#pragma once

#include "vpscan/s-vp.h"
#include "tests/vpscan/mpfr-number.h"

#include <mpfr.h>

#include <array>
#include <cmath>

namespace exact_figures {

inline constexpr mpfr_prec_t precision = mpfr_number::precision;

// An MPFR number that frees itself.
using real_tp = mpfr_number::number_tp;

// The exact figures of one configuration.
struct figures_tp {
    std::array<long double, 2> P;
    long double s, vp;
};

namespace detail {

inline void set_one_minus(real_tp& out, double v)  // 1 - v
{
    mpfr_ui_sub(out.get(), 1, real_tp(v).get(), MPFR_RNDN);
}

enum class rule_tp { equal, a_zero, b_zero, general };

// P_m by a rule at the doubles x = a_m, y = b_m, z = beta_m.
inline void branch_term_at(double x_d, double y_d, double z_d, rule_tp rule, real_tp& P)
{
    const real_tp x(x_d), y(y_d), z(z_d);
    real_tp x2, y2, t, u;
    mpfr_sqr(x2.get(), x.get(), MPFR_RNDN);
    mpfr_sqr(y2.get(), y.get(), MPFR_RNDN);
    if (rule == rule_tp::equal) {
        // The rule equal; also the limit of the general rule where two distinct indices give
        // the same double (branch 1 beyond 2^27 steps).
        mpfr_div_ui(P.get(), x2.get(), 3, MPFR_RNDN);
        return;
    }
    if (rule == rule_tp::a_zero) {  // 0.5 y^2 (z - 1)^2
        mpfr_sub_ui(t.get(), z.get(), 1, MPFR_RNDN);
        mpfr_sqr(t.get(), t.get(), MPFR_RNDN);
        mpfr_mul(P.get(), y2.get(), t.get(), MPFR_RNDN);
        mpfr_div_ui(P.get(), P.get(), 2, MPFR_RNDN);
        return;
    }
    if (rule == rule_tp::b_zero) {  // 0.5 x^2 z^2
        mpfr_sqr(t.get(), z.get(), MPFR_RNDN);
        mpfr_mul(P.get(), x2.get(), t.get(), MPFR_RNDN);
        mpfr_div_ui(P.get(), P.get(), 2, MPFR_RNDN);
        return;
    }
    // The general rule: N / (2 d^2) + (1 - 6 z (1 - z)) (2 x^4 y^4 / d^3) ln(x / y).
    real_tp one_z, d, x4, y4, N, term;
    set_one_minus(one_z, z_d);
    mpfr_sub(d.get(), x2.get(), y2.get(), MPFR_RNDN);
    mpfr_sqr(x4.get(), x2.get(), MPFR_RNDN);
    mpfr_sqr(y4.get(), y2.get(), MPFR_RNDN);
    // x^6 z^2
    mpfr_mul(N.get(), x4.get(), x2.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), z.get(), MPFR_RNDN);
    mpfr_mul(N.get(), N.get(), t.get(), MPFR_RNDN);
    // + y^6 (1 - z)^2
    mpfr_mul(term.get(), y4.get(), y2.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), one_z.get(), MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), t.get(), MPFR_RNDN);
    mpfr_add(N.get(), N.get(), term.get(), MPFR_RNDN);
    // + x^4 y^2 z (4 - 7 z)
    mpfr_mul(term.get(), x4.get(), y2.get(), MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), z.get(), MPFR_RNDN);
    mpfr_mul_ui(t.get(), z.get(), 7, MPFR_RNDN);
    mpfr_ui_sub(t.get(), 4, t.get(), MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), t.get(), MPFR_RNDN);
    mpfr_add(N.get(), N.get(), term.get(), MPFR_RNDN);
    // + x^2 y^4 (1 - z)(7 z - 3)
    mpfr_mul(term.get(), x2.get(), y4.get(), MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), one_z.get(), MPFR_RNDN);
    mpfr_mul_ui(t.get(), z.get(), 7, MPFR_RNDN);
    mpfr_sub_ui(t.get(), t.get(), 3, MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), t.get(), MPFR_RNDN);
    mpfr_add(N.get(), N.get(), term.get(), MPFR_RNDN);
    // N / (2 d^2)
    mpfr_sqr(t.get(), d.get(), MPFR_RNDN);
    mpfr_mul_ui(t.get(), t.get(), 2, MPFR_RNDN);
    mpfr_div(P.get(), N.get(), t.get(), MPFR_RNDN);
    // (1 - 6 z (1 - z)) 2 x^4 y^4 ln(x / y) / d^3
    mpfr_mul(u.get(), z.get(), one_z.get(), MPFR_RNDN);
    mpfr_mul_ui(u.get(), u.get(), 6, MPFR_RNDN);
    mpfr_ui_sub(u.get(), 1, u.get(), MPFR_RNDN);
    mpfr_mul(term.get(), x4.get(), y4.get(), MPFR_RNDN);
    mpfr_mul_ui(term.get(), term.get(), 2, MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), u.get(), MPFR_RNDN);
    mpfr_div(t.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_log(t.get(), t.get(), MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), t.get(), MPFR_RNDN);
    mpfr_pow_ui(t.get(), d.get(), 3, MPFR_RNDN);
    mpfr_div(term.get(), term.get(), t.get(), MPFR_RNDN);
    mpfr_add(P.get(), P.get(), term.get(), MPFR_RNDN);
}

// sqrt(v (1 - v)) into out.
inline void root_v_1mv(double v, real_tp& out)
{
    real_tp one_v;
    set_one_minus(one_v, v);
    mpfr_mul(out.get(), real_tp(v).get(), one_v.get(), MPFR_RNDN);
    mpfr_sqrt(out.get(), out.get(), MPFR_RNDN);
}

// Q_m = y^2 (1 - z)(2 - w) + z x^2 (1 + w) + 2 x y sqrt(z (1 - z)) sqrt(w (1 - w)).
inline void Q(double x_d, double y_d, double z_d, double w_d, real_tp& out)
{
    const real_tp x(x_d), y(y_d), z(z_d), w(w_d);
    real_tp t, u, root_z, root_w;
    mpfr_sqr(out.get(), y.get(), MPFR_RNDN);
    set_one_minus(t, z_d);
    mpfr_mul(out.get(), out.get(), t.get(), MPFR_RNDN);
    mpfr_ui_sub(t.get(), 2, w.get(), MPFR_RNDN);
    mpfr_mul(out.get(), out.get(), t.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), x.get(), MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), z.get(), MPFR_RNDN);
    mpfr_add_ui(u.get(), w.get(), 1, MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_add(out.get(), out.get(), t.get(), MPFR_RNDN);
    root_v_1mv(z_d, root_z);
    root_v_1mv(w_d, root_w);
    mpfr_mul(t.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_mul_ui(t.get(), t.get(), 2, MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), root_z.get(), MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), root_w.get(), MPFR_RNDN);
    mpfr_add(out.get(), out.get(), t.get(), MPFR_RNDN);
}

// T_m = t^2 / (2 (x^2 + y^2)), t = z x^2 + (1 - z) y^2.
inline void T(double x_d, double y_d, double z_d, real_tp& out)
{
    const real_tp x(x_d), y(y_d), z(z_d);
    real_tp x2, y2, t, u;
    mpfr_sqr(x2.get(), x.get(), MPFR_RNDN);
    mpfr_sqr(y2.get(), y.get(), MPFR_RNDN);
    mpfr_mul(t.get(), x2.get(), z.get(), MPFR_RNDN);
    set_one_minus(u, z_d);
    mpfr_mul(u.get(), u.get(), y2.get(), MPFR_RNDN);
    mpfr_add(t.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_sqr(t.get(), t.get(), MPFR_RNDN);
    mpfr_add(u.get(), x2.get(), y2.get(), MPFR_RNDN);
    mpfr_mul_ui(u.get(), u.get(), 2, MPFR_RNDN);
    mpfr_div(out.get(), t.get(), u.get(), MPFR_RNDN);
}

}  // namespace detail

// s = 1/3 + (P_0 - Q_0 / 3) + (P_1 - Q_1 / 3) and vp = (P_0 - T_0) + (P_1 - T_1),
// T_m left out where both amplitudes of branch m vanish, at the doubles
// a, b, beta, gamma (indexed by m) with each branch's rule given.
inline figures_tp of_doubles(const std::array<double, 2>& a, const std::array<double, 2>& b,
                             const std::array<double, 2>& beta, const std::array<double, 2>& gamma,
                             const std::array<detail::rule_tp, 2>& rules,
                             const std::array<bool, 2>& T_left_out)
{
    figures_tp f{};
    real_tp s, vp, P, q;
    mpfr_set_ui(s.get(), 1, MPFR_RNDN);
    mpfr_div_ui(s.get(), s.get(), 3, MPFR_RNDN);
    mpfr_set_ui(vp.get(), 0, MPFR_RNDN);
    for (std::size_t m = 0; m < 2; ++m) {
        detail::branch_term_at(a[m], b[m], beta[m], rules[m], P);
        f.P[m] = P.value();
        mpfr_add(s.get(), s.get(), P.get(), MPFR_RNDN);
        mpfr_add(vp.get(), vp.get(), P.get(), MPFR_RNDN);
        detail::Q(a[m], b[m], beta[m], gamma[m], q);
        mpfr_div_ui(q.get(), q.get(), 3, MPFR_RNDN);
        mpfr_sub(s.get(), s.get(), q.get(), MPFR_RNDN);
        if (!T_left_out[m]) {
            detail::T(a[m], b[m], beta[m], q);
            mpfr_sub(vp.get(), vp.get(), q.get(), MPFR_RNDN);
        }
    }
    f.s = s.value();
    f.vp = vp.value();
    return f;
}

// The rules decided on the doubles alone: a_m = b_m, a_m = 0, b_m = 0, else
// the general one; T_m left out where a_m = b_m = 0.
inline figures_tp of_any(const std::array<double, 2>& a, const std::array<double, 2>& b,
                         const std::array<double, 2>& beta, const std::array<double, 2>& gamma)
{
    std::array<detail::rule_tp, 2> rules{};
    std::array<bool, 2> left_out{};
    for (std::size_t m = 0; m < 2; ++m) {
        rules[m] = a[m] == b[m]   ? detail::rule_tp::equal
                   : a[m] == 0    ? detail::rule_tp::a_zero
                   : b[m] == 0    ? detail::rule_tp::b_zero
                                  : detail::rule_tp::general;
        left_out[m] = a[m] == 0 && b[m] == 0;
    }
    return of_doubles(a, b, beta, gamma, rules, left_out);
}

// The record's figures by its own rules.
inline figures_tp of(const s_vp_tp& r)
{
    std::array<detail::rule_tp, 2> rules{};
    std::array<bool, 2> left_out{};
    for (int m = 0; m < 2; ++m) {
        const auto i = static_cast<std::size_t>(m);
        rules[i] = r.a_m_eq_b_m(m) || r.a_mb[i] == r.b_mb[i] ? detail::rule_tp::equal
                   : r.a_m_eq_0(m)                          ? detail::rule_tp::a_zero
                   : r.b_m_eq_0(m)                          ? detail::rule_tp::b_zero
                                                            : detail::rule_tp::general;
        left_out[i] = r.a_m_eq_b_m_eq_0(m);
    }
    return of_doubles(r.a_mb, r.b_mb, r.beta_mb, r.gamma_mb, rules, left_out);
}

// The largest error of a record's P_m, s and vp against the exact figures.
struct errors_tp {
    long double P = 0, s = 0, vp = 0;
};

inline errors_tp errors_of(const s_vp_tp& r)
{
    const figures_tp f = of(r);
    errors_tp e;
    for (std::size_t m = 0; m < 2; ++m)
        e.P = std::fmax(e.P, std::fabs(static_cast<long double>(r.P_mb[m]) - f.P[m]));
    e.s = std::fabs(static_cast<long double>(r.s_mb) - f.s);
    e.vp = std::fabs(static_cast<long double>(r.vp_mb) - f.vp);
    return e;
}

}  // namespace exact_figures
