#include "vpscan/s-vp.h"

#include "vpscan/model/compatible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct config_tp {
    int i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_1, i_max;
};

std::string describe(const config_tp& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d, %d, %d, %d)", c.i_a_0, c.i_b_0, c.i_beta_0,
                  c.i_beta_1, c.i_gamma_0, c.i_gamma_1, c.i_max);
    return text;
}

std::string hex(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

s_vp_tp make(const config_tp& c)
{
    return {c.i_a_0, c.i_b_0, c.i_beta_0, c.i_beta_1, c.i_gamma_0, c.i_gamma_1, c.i_max};
}

// One expected figure: its value and the tolerance it holds to (0: bit for
// bit; negative: no value known, not checked).
struct figure_tp {
    double value;
    double tolerance;
};
constexpr figure_tp unchecked{0, -1};

void expect_figure(const char* name, double actual, figure_tp expected, const config_tp& c)
{
    if (expected.tolerance < 0)
        return;
    if (expected.tolerance == 0)
        EXPECT_EQ(actual, expected.value)
            << name << " of " << describe(c) << ": " << hex(actual) << " vs " << hex(expected.value);
    else
        EXPECT_NEAR(actual, expected.value, expected.tolerance)
            << name << " of " << describe(c) << ": " << hex(actual);
}

struct worked_case_tp {
    config_tp config;
    figure_tp P_0, P_1, s, vp;
};

// Tolerances: 0 where the value is exact; half a unit of the last given
// digit elsewhere; a few 1e-8 where x^2 and y^2 are one grid step apart and
// the figures depend on the last bits of each extended operation.
const worked_case_tp worked_cases[] = {
    // equal-index, both branch-0 amplitudes zero: T_0 left out, T_1 = 0.25
    {{0, 0, 0, 0, 0, 0, 99}, {0, 0}, {0.3333333333333333, 0}, {0, 0}, {0.08333333333333331, 0}},
    // equal-index, both branch-1 amplitudes zero
    {{99, 99, 0, 0, 0, 0, 99}, {0.3333333333333333, 0}, {0, 0}, {0, 0}, {0.08333333333333331, 0}},
    // equal-index: vp = 1/12 up to rounding
    {{7, 7, 20, 80, 30, 60, 99}, unchecked, unchecked, unchecked, {0.08333333333, 5e-12}},
    // equal-gamma, the rules a_zero and b_zero
    {{0, 99, 0, 0, 0, 0, 99}, {0.5, 0}, {0, 0}, {0.16666666666666669, 0}, {0, 0}},
    // crossed, the rule a_zero on both branches
    {{0, 99, 0, 0, 0, 99, 99}, {0.5, 0}, {0.5, 0}, {0.33333333333333337, 0}, {0, 0}},
    // equal-gamma, the general rule on both branches
    {{33, 66, 50, 50, 20, 20, 99}, {0.08469392885, 5e-12}, {0.2389993179, 5e-11},
     {0.03424475063, 5e-12}, {0.07368971495, 5e-12}},
    // crossed, same indices: branch-1 amplitudes change places, vp does not
    {{33, 66, 50, 50, 20, 79, 99}, {0.08469392885, 5e-12}, {0.2373158162, 5e-11},
     {0.03279554098, 5e-12}, {0.07368971495, 5e-12}},
    // the rule b_zero on branch 0, the general rule with amplitudes one grid step apart on branch 1
    {{1, 0, 50, 99, 5, 5, 99}, {1.3012754446065213e-05, 1e-20}, {0.33329081, 5e-8},
     {0.31648649, 5e-8}, {0.08332907, 5e-8}},
};

TEST(s_vp, worked_configurations)
{
    for (const worked_case_tp& w : worked_cases) {
        const s_vp_tp r = make(w.config);
        expect_figure("P_0", r.P_mb[0], w.P_0, w.config);
        expect_figure("P_1", r.P_mb[1], w.P_1, w.config);
        expect_figure("s", r.s_mb, w.s, w.config);
        expect_figure("vp", r.vp_mb, w.vp, w.config);
    }
}

TEST(s_vp, stores_the_integers_and_ratios)
{
    const s_vp_tp r(33, 66, 50, 40, 20, 79, 99);
    EXPECT_EQ(r.i_max_mb, 99);
    EXPECT_EQ(r.i_a_0_mb, 33);
    EXPECT_EQ(r.i_b_0_mb, 66);
    EXPECT_EQ(r.i_beta_0_mb, 50);
    EXPECT_EQ(r.i_beta_1_mb, 40);
    EXPECT_EQ(r.i_gamma_0_mb, 20);
    EXPECT_EQ(r.i_gamma_1_mb, 79);
    EXPECT_EQ(r.a_mb[0], 0.3333333333333333);
    EXPECT_EQ(r.b_mb[0], 0.6666666666666666);
    EXPECT_EQ(r.beta_mb[0], 50.0 / 99);
    EXPECT_EQ(r.beta_mb[1], 40.0 / 99);
    EXPECT_EQ(r.gamma_mb[0], 20.0 / 99);
    EXPECT_EQ(r.gamma_mb[1], 79.0 / 99);
}

// The branch-1 amplitudes of the three cases, each sqrt(1 - q^2) of the
// unrounded ratio.
TEST(s_vp, branch_one_pairing)
{
    const double root_a = 0.9428090415820634, root_b = 0.7453559924999299;
    struct row_tp {
        config_tp config;
        double a_1, b_1;
    };
    const row_tp rows[] = {
        {{33, 33, 1, 2, 3, 4, 99}, root_a, root_a},   // equal-index
        {{33, 66, 1, 2, 20, 20, 99}, root_a, root_b}, // equal-gamma
        {{33, 66, 1, 2, 20, 79, 99}, root_b, root_a}, // crossed
    };
    for (const row_tp& row : rows) {
        const s_vp_tp r = make(row.config);
        EXPECT_EQ(r.a_mb[1], row.a_1) << describe(row.config) << ' ' << hex(r.a_mb[1]);
        EXPECT_EQ(r.b_mb[1], row.b_1) << describe(row.config) << ' ' << hex(r.b_mb[1]);
    }
}

// s of the crossed configuration (0, 1, 10, 99, 0, 99, 99) is a small positive
// number only with the logarithm's result kept extended (5.5753e-06); with it
// rounded to double it is 5.572e-06, with x^2 and y^2 rounded it is negative.
TEST(s_vp, extended_logarithm_keeps_small_s_positive)
{
    const s_vp_tp crossed(0, 1, 10, 99, 0, 99, 99);
    const s_vp_tp equal_gamma(1, 0, 50, 99, 5, 5, 99);
    EXPECT_EQ(crossed.a_mb[1], equal_gamma.a_mb[1]);
    EXPECT_EQ(crossed.P_mb[1], equal_gamma.P_mb[1]);
    EXPECT_NEAR(crossed.s_mb, 5.5753e-06, 5e-11) << hex(crossed.s_mb);
}

struct predicate_row_tp {
    config_tp config;
    bool a_eq_0[2], b_eq_0[2], both_eq_0[2];
};

TEST(s_vp, zero_predicates_follow_the_integers)
{
    const predicate_row_tp rows[] = {
        {{0, 0, 1, 1, 2, 2, 9}, {true, false}, {true, false}, {true, false}},
        {{9, 9, 1, 1, 2, 3, 9}, {false, true}, {false, true}, {false, true}},
        {{0, 9, 1, 1, 2, 2, 9}, {true, false}, {false, true}, {false, false}},  // equal-gamma
        {{0, 9, 1, 1, 2, 7, 9}, {true, true}, {false, false}, {false, false}},  // crossed
        {{9, 3, 1, 1, 2, 2, 9}, {false, true}, {false, false}, {false, false}}, // equal-gamma
        {{9, 3, 1, 1, 2, 7, 9}, {false, false}, {false, true}, {false, false}}, // crossed
        {{4, 5, 1, 1, 2, 2, 9}, {false, false}, {false, false}, {false, false}},
    };
    for (const predicate_row_tp& row : rows) {
        const s_vp_tp r = make(row.config);
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(r.a_m_eq_0(m), row.a_eq_0[m]) << describe(row.config) << " m=" << m;
            EXPECT_EQ(r.b_m_eq_0(m), row.b_eq_0[m]) << describe(row.config) << " m=" << m;
            EXPECT_EQ(r.a_m_eq_b_m_eq_0(m), row.both_eq_0[m]) << describe(row.config) << " m=" << m;
            // Within the domain the predicates agree with the doubles.
            EXPECT_EQ(r.a_m_eq_0(m), r.a_mb[m] == 0) << describe(row.config) << " m=" << m;
            EXPECT_EQ(r.b_m_eq_0(m), r.b_mb[m] == 0) << describe(row.config) << " m=" << m;
        }
        for (int m : {-1, 2, 7}) {
            EXPECT_FALSE(r.a_m_eq_0(m));
            EXPECT_FALSE(r.b_m_eq_0(m));
            EXPECT_FALSE(r.a_m_eq_b_m_eq_0(m));
        }
        EXPECT_EQ(r.a_m_eq_b_m(5), row.config.i_a_0 == row.config.i_b_0);
    }
}

// Each branch contributes P_m - T_m = x^2 / 12 when a_m = b_m, and
// a_0^2 + a_1^2 = 1: every equal-index configuration has vp = 1/12.
TEST(s_vp, equal_index_vp_is_one_twelfth)
{
    for (int i = 0; i <= 99; i += 3)
        for (int beta : {0, 13, 50, 99}) {
            const s_vp_tp r(i, i, beta, 99 - beta, beta / 2, beta, 99);
            EXPECT_NEAR(r.vp_mb, 1.0 / 12, 1e-15) << i << ' ' << beta;
        }
}

// In exact arithmetic the general rule gives P(x, y, z) = P(y, x, 1 - z), and crossing
// the branch-1 amplitudes keeps vp. Away from x ~ y both hold closely.
TEST(s_vp, mirror_symmetries_hold_up_to_rounding)
{
    for (double z : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        const double P = static_cast<double>(model::compatible::P_general(0.3, 0.8, z));
        const double P_mirror = static_cast<double>(model::compatible::P_general(0.8, 0.3, 1 - z));
        EXPECT_NEAR(P, P_mirror, 1e-14) << "z=" << z;
    }
    EXPECT_NEAR(static_cast<double>(model::P_a_zero(0.6, 0.3)),
                static_cast<double>(model::P_b_zero(0.6, 0.7)), 1e-16);
    for (int i_b_0 : {10, 40, 90})
        for (int i_beta_1 : {0, 30, 99}) {
            const s_vp_tp equal_gamma(60, i_b_0, 20, i_beta_1, 10, 10, 99);
            const s_vp_tp crossed(60, i_b_0, 20, i_beta_1, 10, 89, 99);
            EXPECT_NEAR(equal_gamma.vp_mb, crossed.vp_mb, 1e-13) << i_b_0 << ' ' << i_beta_1;
        }
}

}  // namespace
