// The figures of any configuration and the reduced problem's gradients,
// against MPFR at 512 bits.
#include "vpscan/model/families.h"
#include "vpscan/model/reduced-problem.h"
#include "vpscan/model/circular.h"
#include "vpscan/s-vp.h"

#include "tests/vpscan/exact-figures.h"
#include "tests/vpscan/mpfr-number.h"
#include "tests/vpscan/exact-reduced.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using model::configuration_tp;
using model::family_tp;
using mpfr_number::number_tp;
using reduced_oracle::exact_reduced;
using reduced_oracle::exact_reduced_tp;

constexpr long double budget = 0x1p-52L;

std::string shown(const configuration_tp& c)
{
    char text[400];
    std::snprintf(text, sizeof text, "a (%a, %a) b (%a, %a) beta (%a, %a) gamma (%a, %a)", c.a[0],
                  c.a[1], c.b[0], c.b[1], c.beta[0], c.beta[1], c.gamma[0], c.gamma[1]);
    return text;
}

// Checks one configuration; false (with the configuration shown) on an error
// beyond the budget.
bool within_budget(const configuration_tp& c)
{
    const model::figures_tp f = model::figures_of(c);
    const exact_figures::figures_tp e = exact_figures::of_any(c.a, c.b, c.beta, c.gamma);
    const long double s_error = std::fabs(f.s - e.s), vp_error = std::fabs(f.vp - e.vp);
    long double P_error = 0;
    for (std::size_t m = 0; m < 2; ++m)
        P_error = std::fmax(P_error, std::fabs(f.P[m] - e.P[m]));
    const bool good = s_error <= budget && vp_error <= budget && P_error <= budget / 2;
    if (!good)
        ADD_FAILURE() << shown(c) << ": s error " << static_cast<double>(s_error) << ", vp error "
                      << static_cast<double>(vp_error) << ", P error " << static_cast<double>(P_error);
    return good;
}

// Kinds of random configuration: members of each family, and any eight doubles.
enum class kind_tp { equal_index, equal_gamma, crossed, any, close_amplitudes, tiny_amplitude };

configuration_tp random_configuration(kind_tp kind, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double a = unit(random), b = unit(random), beta_0 = unit(random), beta_1 = unit(random),
                 gamma = unit(random);
    switch (kind) {
    case kind_tp::equal_index: return model::member_of(family_tp::equal_index, a, a, beta_0, beta_1, gamma);
    case kind_tp::equal_gamma: return model::member_of(family_tp::equal_gamma, a, b, beta_0, beta_1, gamma);
    case kind_tp::crossed: return model::member_of(family_tp::crossed, a, b, beta_0, beta_1, gamma);
    case kind_tp::any:
        return {{a, b}, {unit(random), unit(random)}, {beta_0, beta_1}, {gamma, unit(random)}};
    case kind_tp::close_amplitudes: {
        // b_0 a few units in the last place from a_0: the general rule at its
        // most cancelling.
        const int ulps = static_cast<int>(random() % 7) + 1;
        double near = a;
        for (int i = 0; i < ulps; ++i)
            near = std::nextafter(near, 2.0);
        return model::member_of(family_tp::equal_gamma, a, std::fmin(near, 1.0), beta_0, beta_1, gamma);
    }
    case kind_tp::tiny_amplitude: {
        const double tiny = std::ldexp(unit(random), -static_cast<int>(random() % 1000));
        return model::member_of(random() % 2 ? family_tp::crossed : family_tp::equal_gamma, tiny, b,
                                   beta_0, beta_1, gamma);
    }
    }
    return {};
}

#ifndef FRONTIER_RANDOM_COUNT
#define FRONTIER_RANDOM_COUNT 20000
#endif

class any_figures_random : public testing::TestWithParam<kind_tp> {};

TEST_P(any_figures_random, within_2_to_the_minus_52_of_mpfr)
{
    std::mt19937_64 random(static_cast<unsigned>(GetParam()) + 17);
    int failures = 0;
    for (int i = 0; i < FRONTIER_RANDOM_COUNT && failures < 5; ++i)
        failures += within_budget(random_configuration(GetParam(), random)) ? 0 : 1;
}

INSTANTIATE_TEST_SUITE_P(kinds, any_figures_random,
                         testing::Values(kind_tp::equal_index, kind_tp::equal_gamma, kind_tp::crossed,
                                         kind_tp::any, kind_tp::close_amplitudes, kind_tp::tiny_amplitude));

// Each rule, the limits where it changes, and the boundary of the domain.
TEST(any_figures, rules_and_boundaries)
{
    const double third = 1.0 / 3, q = 0.3, r = std::sqrt(1 - q * q);
    const configuration_tp cases[] = {
        {{0, 1}, {0, 1}, {0, 0}, {0, 0}},                  // a_0 = b_0 = 0: T_0 left out
        {{1, 0}, {1, 0}, {1, 1}, {1, 1}},                  // a_1 = b_1 = 0
        {{0, r}, {q, 1}, {third, 0.5}, {0.25, 0.25}},      // a_0 = 0, b_1 = 1
        {{q, 1}, {0, r}, {0.75, 0.5}, {0.5, 0.5}},         // b_0 = 0
        {{q, r}, {q, r}, {0.2, 0.8}, {0.3, 0.6}},          // equal doubles on both branches
        {{q, r}, {std::nextafter(q, 1.0), r}, {0.5, 0.5}, {0.5, 0.5}},  // one ulp apart
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},                  // every value 1
        {{0x1p-1074, 1}, {1, 0x1p-1074}, {0.5, 0.5}, {0, 1}},  // subnormal amplitudes
    };
    for (const configuration_tp& c : cases) {
        ASSERT_TRUE(model::in_domain(c)) << shown(c);
        within_budget(c);
    }
    EXPECT_FALSE(model::in_domain({{0.5, std::nan("")}, {0, 0}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(model::in_domain({{0.5, 0.5}, {0, 0}, {1.5, 0}, {0, 0}}));
    EXPECT_FALSE(model::in_domain({{0.5, 0.5}, {0, 0}, {0, 0}, {0, -0.0625}}));
}

// A grid record and the same doubles given as any configuration: the same
// figures, bit for bit, where the record's rules and the doubles' agree.
TEST(any_figures, agrees_with_the_grid_records_figures)
{
    std::mt19937_64 random(5);
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t n = 2 + static_cast<std::int32_t>(random() % 300);
        std::int32_t idx[6];
        for (std::int32_t& v : idx)
            v = static_cast<std::int32_t>(random() % static_cast<unsigned>(n + 1));
        if (random() % 3 == 0)
            idx[5] = idx[4];
        s_vp_tp r(idx[0], idx[1], idx[2], idx[3], idx[4], idx[5], n);
        refigure_accurately(r);
        const model::figures_tp f = model::figures_of({r.a_mb, r.b_mb, r.beta_mb, r.gamma_mb});
        EXPECT_EQ(f.s, r.s_mb) << n << ": " << idx[0] << ' ' << idx[1];
        EXPECT_EQ(f.vp, r.vp_mb) << n << ": " << idx[0] << ' ' << idx[1];
    }
}

// The analytic gradients of s* and vp against central differences in MPFR
// (step 2^-100: the difference's error is far below 1e-40), and s* and vp
// themselves.
TEST(reduced_problem, value_and_gradient_against_mpfr_differences)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> angle(0.01, model::right_angle - 0.01);
    const number_tp step(0x1p-100);
    for (int i = 0; i < 300; ++i) {
        model::angles_tp u{angle(random), angle(random), angle(random), angle(random)};
        if (i % 3 == 0)
            u[3] = u[2];  // beta_0 = beta_1, where the frontier lies
        if (i % 5 == 0)
            u[1] = model::right_angle / 2 + (u[0] - model::right_angle / 2) * 1e-3;  // a_0 near b_0
        const model::reduced_point_tp p = model::reduced_at(u);
        number_tp at[4] = {u[0], u[1], u[2], u[3]};
        const exact_reduced_tp e = exact_reduced(at);
        EXPECT_NEAR(static_cast<double>(p.s - e.s.value()), 0, 1e-17) << i;
        EXPECT_NEAR(static_cast<double>(p.vp - e.vp.value()), 0, 1e-17) << i;
        for (std::size_t j = 0; j < 4; ++j) {
            number_tp up[4] = {u[0], u[1], u[2], u[3]}, down[4] = {u[0], u[1], u[2], u[3]};
            up[j] = up[j] + step;
            down[j] = down[j] - step;
            const exact_reduced_tp e_up = exact_reduced(up), e_down = exact_reduced(down);
            const long double ds = ((e_up.s - e_down.s) / (number_tp(2.0) * step)).value();
            const long double dvp = ((e_up.vp - e_down.vp) / (number_tp(2.0) * step)).value();
            EXPECT_NEAR(static_cast<double>(p.ds[j] - ds), 0, 1e-15) << i << " d s / d u_" << j;
            EXPECT_NEAR(static_cast<double>(p.dvp[j] - dvp), 0, 1e-15) << i << " d vp / d u_" << j;
        }
    }
}

// gamma* gives the least s over gamma: no gamma of a fine scan does better.
TEST(reduced_problem, closed_form_gamma_is_the_least_over_gamma)
{
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> angle(0, model::right_angle);
    for (int i = 0; i < 200; ++i) {
        const model::angles_tp u{angle(random), angle(random), angle(random), angle(random)};
        for (family_tp family : {family_tp::equal_gamma, family_tp::crossed}) {
            const configuration_tp best = model::configuration_at(family, u);
            const double s_best = model::figures_of(best).s;
            for (int g = 0; g <= 1000; ++g) {
                const double gamma = g / 1000.0;
                const configuration_tp other = model::member_of(
                    family, best.a[0], best.b[0], best.beta[0], best.beta[1], gamma);
                ASSERT_GE(model::figures_of(other).s, s_best - 1e-15)
                    << shown(best) << " against gamma " << gamma;
            }
        }
    }
}

// The configurations written from angles satisfy their family's relations
// at the doubles, and crossed and equal-gamma forms have the same figures.
TEST(reduced_problem, written_configurations_are_family_members)
{
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> angle(0, model::right_angle);
    for (int i = 0; i < 2000; ++i) {
        const model::angles_tp u{angle(random), angle(random), angle(random), angle(random)};
        const configuration_tp g = model::configuration_at(family_tp::equal_gamma, u);
        const configuration_tp c = model::configuration_at(family_tp::crossed, u);
        ASSERT_TRUE(model::is_member(family_tp::equal_gamma, g)) << shown(g);
        ASSERT_TRUE(model::is_member(family_tp::crossed, c)) << shown(c);
        const exact_figures::figures_tp eg = exact_figures::of_any(g.a, g.b, g.beta, g.gamma);
        const exact_figures::figures_tp ec = exact_figures::of_any(c.a, c.b, c.beta, c.gamma);
        EXPECT_NEAR(static_cast<double>(eg.s - ec.s), 0, 1e-30) << shown(g);
        EXPECT_NEAR(static_cast<double>(eg.vp - ec.vp), 0, 1e-30) << shown(g);
        // The angles of a written configuration give it back.
        const model::angles_tp back = model::angles_of(family_tp::crossed, c);
        EXPECT_EQ(model::configuration_at(family_tp::crossed, back).a[0], c.a[0]);
    }
}

// The angles' own sine, cosine and arcsine against MPFR: sin and cos within
// 2^-62 absolute on [-pi, pi] (the quadrant reduction included), the arcsine
// within 2^-61 relative on [0, 1], ends included.
TEST(circular_functions, against_mpfr)
{
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> anywhere(-3.14159, 3.14159), unit(0, 1);
    long double worst_sin_cos = 0, worst_angle = 0;
    const auto check_angle = [&](long double angle) {
        const model::sin_cos_tp got = model::sin_cos_of(angle);
        const number_tp a = mpfr_number::of_long_double(angle);
        worst_sin_cos = std::fmax(worst_sin_cos, std::fabs((mpfr_number::of_long_double(got.sin) - mpfr_number::sin(a)).value()));
        worst_sin_cos = std::fmax(worst_sin_cos, std::fabs((mpfr_number::of_long_double(got.cos) - mpfr_number::cos(a)).value()));
    };
    const auto check_sine = [&](long double v) {
        const number_tp exact = mpfr_number::asin(mpfr_number::of_long_double(v));
        const long double got = model::angle_of_sine(v);
        if (v > 0)
            worst_angle = std::fmax(worst_angle, std::fabs(((mpfr_number::of_long_double(got) - exact) / exact).value()));
        else
            EXPECT_EQ(got, 0.0L);
    };
    for (int i = 0; i < 50000; ++i) {
        check_angle(anywhere(random));
        const long double v = unit(random);
        check_sine(v);
        check_sine(v * std::ldexp(1.0L, -static_cast<int>(random() % 60)));
        check_sine(1 - std::ldexp(v, -static_cast<int>(random() % 64)));
    }
    for (const long double edge : {0.0L, 0.78539816339744830962L, 1.57079632679489661923L, -1.57079632679489661923L,
                                   static_cast<long double>(model::right_angle), 3.14159265358979323846L,
                                   -3.14159265358979323846L, 1e-30L})
        for (long double a = edge, n = 0; n < 200; ++n, a = std::nextafter(a, 4.0L))
            check_angle(a);
    for (const long double v : {0.0L, 1.0L, std::nextafter(1.0L, 0.0L), 0.5L, 1e-300L})
        check_sine(v);
    std::printf("sin and cos within %Lg, arcsine within %Lg relative\n", worst_sin_cos, worst_angle);
    EXPECT_LE(worst_sin_cos, 0x1p-62L);
    EXPECT_LE(worst_angle, 0x1p-61L);
}

}  // namespace
