/*
 * Turns seven grid indices into a record of amplitudes, P, s and vp. The constructor fills both
 * branches' amplitudes and parameters first, then P, and last s and vp, which read the stored P.
 * Formulas are chosen by the integer indices, so rounding in the doubles cannot switch a case. The
 * accurate variant reuses those choices on the stored doubles.
 */
#include "vpscan/s-vp.h"

#include "vpscan/model/compatible.h"

#include <cstddef>

s_vp_tp::s_vp_tp(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
                 std::int32_t i_beta_1, std::int32_t i_gamma_0, std::int32_t i_gamma_1,
                 std::int32_t i_max)
    : i_max_mb{i_max}, i_a_0_mb{i_a_0}, i_b_0_mb{i_b_0}, i_beta_0_mb{i_beta_0},
      i_beta_1_mb{i_beta_1}, i_gamma_0_mb{i_gamma_0}, i_gamma_1_mb{i_gamma_1}
{
    using model::complement_root;
    using model::ratio;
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
        // With i_max = 4, i_a_0 = 4, i_b_0 = 0 and unequal gammas, a_1 = sqrt(1 - 0) = 1 and b_1 =
        // sqrt(1 - 1) = 0.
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
    // a_1 vanishes when the index it was built from equals i_max, so this must mirror the
    // constructor's pairing. For equal indices both alternatives test the same value, and the
    // gammas do not matter.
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

// The branch is irrelevant: equal indices give equal amplitudes in both, and distinct ones stay
// distinct before rounding.
bool s_vp_tp::a_m_eq_b_m(std::int32_t) const { return i_a_0_mb == i_b_0_mb; }

void s_vp_tp::update_P(std::int32_t m)
{
    // The rules equal, a_zero and b_zero are the limits of the general rule where it would divide by zero or
    // take the logarithm of 0 or of infinity.
    const model::P_rule_tp rule = model::P_rule(a_m_eq_b_m(m), a_m_eq_0(m), b_m_eq_0(m));
    P_mb[m] = model::compatible::P(rule, a_mb[m], b_mb[m], beta_mb[m]);
}

void s_vp_tp::update_s()
{
    // Q stays in extended precision until s_from; rounding it to double here could change the last
    // bits of s.
    long double Q_m[2];
    for (int m = 0; m < 2; ++m)
        Q_m[m] = model::Q(a_mb[m], b_mb[m], beta_mb[m], gamma_mb[m],
                           model::compatible::root_u_1mu(beta_mb[m]), model::compatible::root_u_1mu(gamma_mb[m]));
    s_mb = model::compatible::s_from(P_mb[0], Q_m[0], P_mb[1], Q_m[1]);
}

void s_vp_tp::update_vp()
{
    // vp accumulates in its field: every partial sum is rounded to double.
    vp_mb = 0;
    for (int m = 0; m < 2; ++m) {
        // The order is P_0, -T_0, P_1, -T_1; with a rounding after each step, another order could
        // end in a different double.
        vp_mb = model::compatible::vp_step(vp_mb, P_mb[m]);
        // T_m would be 0 / 0 where both amplitudes vanish (P_m is 0 there).
        if (!a_m_eq_b_m_eq_0(m))
            vp_mb = model::compatible::vp_step(vp_mb, model::minus_T(a_mb[m], b_mb[m], beta_mb[m]));
    }
}

void refigure_accurately(s_vp_tp& r)
{
    model::branch_cases_tp cases{};
    for (int m = 0; m < 2; ++m) {
        const auto i = static_cast<std::size_t>(m);
        cases.rule[i] = model::P_rule(r.a_m_eq_b_m(m), r.a_m_eq_0(m), r.b_m_eq_0(m));
        cases.T_left_out[i] = r.a_m_eq_b_m_eq_0(m);
    }
    const model::figures_tp f = model::figures({r.a_mb, r.b_mb, r.beta_mb, r.gamma_mb}, cases);
    r.P_mb = f.P;
    r.s_mb = f.s;
    r.vp_mb = f.vp;
}
