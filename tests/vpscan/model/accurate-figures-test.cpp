// The accurate arithmetic against MPFR: every P_m, s and vp within 2^-52 of
// the exact figures at the record's stored doubles, on random configurations
// of many grids and on every close amplitude pair of large ones.
#include "vpscan/model/arithmetic.h"
#include "tests/vpscan/exact-figures.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/s-vp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const long double tolerance = std::ldexp(1.0L, -52);

std::unique_ptr<s_vp_tp> accurate_record(std::int32_t a, std::int32_t b, std::int32_t beta_0,
                                         std::int32_t beta_1, std::int32_t gamma_0,
                                         std::int32_t gamma_1, std::int32_t n)
{
    auto r = std::make_unique<s_vp_tp>(a, b, beta_0, beta_1, gamma_0, gamma_1, n);
    refigure_accurately(*r);
    return r;
}

std::string describe(const s_vp_tp& r, const exact_figures::figures_tp& f)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "(%d, %d, %d, %d, %d, %d, %d): P = (%a, %a) exact (%La, %La); s = %a exact %La; "
                  "vp = %a exact %La",
                  r.i_a_0_mb, r.i_b_0_mb, r.i_beta_0_mb, r.i_beta_1_mb, r.i_gamma_0_mb,
                  r.i_gamma_1_mb, r.i_max_mb, r.P_mb[0], r.P_mb[1], f.P[0], f.P[1], r.s_mb, f.s,
                  r.vp_mb, f.vp);
    return text;
}

// The largest errors seen, and the first few records beyond the tolerance.
struct survey_tp {
    exact_figures::errors_tp largest;
    long records = 0;
    int failures = 0;
    std::string report;

    void check(const s_vp_tp& r)
    {
        ++records;
        const exact_figures::errors_tp e = exact_figures::errors_of(r);
        largest.P = std::fmax(largest.P, e.P);
        largest.s = std::fmax(largest.s, e.s);
        largest.vp = std::fmax(largest.vp, e.vp);
        if (!(e.P <= tolerance && e.s <= tolerance && e.vp <= tolerance) && ++failures <= 5)
            report += describe(r, exact_figures::of(r)) + "\n";
    }

    ::testing::AssertionResult within_tolerance() const
    {
        std::printf("%ld records: largest error P %.3Lg, s %.3Lg, vp %.3Lg (tolerance %.3Lg)\n",
                    records, largest.P, largest.s, largest.vp, tolerance);
        if (failures == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failures << " records beyond 2^-52:\n" << report;
    }
};

// Random configurations, half of them with i_b_0 within 3 of i_a_0 (where
// the general rule cancels), gamma_1 any value (all three cases occur).
void survey_random(std::int32_t n, long count, std::uint64_t seed, survey_tp& survey)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int32_t> index(0, n);
    std::uniform_int_distribution<std::int32_t> offset(-3, 3);
    for (long i = 0; i < count; ++i) {
        const std::int32_t a = index(random);
        std::int32_t b = index(random);
        if (i % 2 == 0) {
            const std::int64_t near = static_cast<std::int64_t>(a) + offset(random);
            b = static_cast<std::int32_t>(near < 0 ? 0 : near > n ? n : near);
        }
        const std::int32_t beta_0 = index(random), beta_1 = index(random);
        const std::int32_t gamma_0 = index(random);
        const std::int32_t gamma_1 = i % 3 == 0 ? gamma_0 : i % 3 == 1 ? n - gamma_0 : index(random);
        survey.check(*accurate_record(a, b, beta_0, beta_1, gamma_0, gamma_1, n));
    }
}

TEST(accurate_figures, random_configurations_of_many_grids)
{
    survey_tp survey;
    const std::int32_t grids[] = {1, 2, 6, 15, 99, 999, 9999, 999999, 2147483646};
    std::uint64_t seed = 1;
    for (const std::int32_t n : grids)
        survey_random(n, ACCURATE_RANDOM_COUNT / 9, seed++, survey);
    EXPECT_TRUE(survey.within_tolerance());
}

// Every pair |i_a_0 - i_b_0| <= 2 of the grid, both branches, in the
// equal-gamma and the crossed case, at betas that reach both ends of the
// parameter range (the general rule's factor 1 - 6 z (1 - z) runs from 1 to -1/2).
void survey_close_pairs(std::int32_t n, survey_tp& survey)
{
    const std::int32_t betas[] = {0, 1, n / 4, n / 2, n - 1, n};
    const std::size_t n_betas = sizeof betas / sizeof betas[0];
    for (std::int32_t a = 0; a <= n; ++a)
        for (std::int32_t b = a - 2; b <= a + 2; ++b) {
            if (b < 0 || b > n || b == a)
                continue;
            for (std::size_t i = 0; i < n_betas; ++i) {
                const std::int32_t beta_0 = betas[i], beta_1 = betas[(i + 2) % n_betas];
                const std::int32_t gamma = (a * 7 + b) % (n + 1);
                survey.check(*accurate_record(a, b, beta_0, beta_1, gamma, gamma, n));
                if (2 * gamma != n)
                    survey.check(*accurate_record(a, b, beta_0, beta_1, gamma, n - gamma, n));
            }
        }
}

class close_pairs : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(close_pairs, every_pair_of_the_grid)
{
    survey_tp survey;
    survey_close_pairs(GetParam() - 1, survey);
    EXPECT_TRUE(survey.within_tolerance());
}

INSTANTIATE_TEST_SUITE_P(steps, close_pairs, ::testing::Values(100, 1000, 10000),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return std::to_string(info.param) + "_steps";
                         });

// What the accurate tables actually print: every kept record of the 100- and
// 200-step grids (1000 bins).
TEST(accurate_figures, every_kept_record_of_the_accurate_tables)
{
    for (const std::int32_t n_steps : {100, 200}) {
        min_s_vps_tp store(n_steps, 1000, model::arithmetic_tp::accurate);
        for (std::int32_t i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
            store.sample_slice(i_a_0);
        survey_tp survey;
        for (const auto& kept : store.bins_mb)
            if (kept)
                survey.check(*kept);
        EXPECT_GT(survey.records, 80) << n_steps << " steps";
        EXPECT_TRUE(survey.within_tolerance()) << n_steps << " steps";
    }
}

// Configurations whose exact figures are known from outside this code: the
// oracle and the accurate arithmetic agree with them, and the compatible
// arithmetic is as far off as it is known to be.
struct known_tp {
    std::int32_t i[7];
    double exact_s, exact_vp;  // to the digits given
    double digits;             // their relative precision
    double specified_s_error;  // at least this far off in the compatible arithmetic
};

TEST(accurate_figures, known_configurations)
{
    const known_tp known[] = {
        // Bin 83 of the fixed 100-step table keeps s = -5.59e-5 here.
        {{0, 1, 49, 49, 49, 49, 99}, 4.25e-6, 0.0833291, 1e-2, 5e-5},
        // Two worked configurations whose extended evaluation is close already.
        {{1, 0, 50, 99, 5, 5, 99}, 0.3164865, 0.08332908, 1e-6, 0},
        {{33, 66, 50, 50, 20, 20, 99}, 0.03424475063, 0.07368971495, 1e-9, 0},
    };
    for (const known_tp& k : known) {
        const auto r = accurate_record(k.i[0], k.i[1], k.i[2], k.i[3], k.i[4], k.i[5], k.i[6]);
        const exact_figures::figures_tp f = exact_figures::of(*r);
        const std::string what = describe(*r, f);
        EXPECT_NEAR(static_cast<double>(f.s), k.exact_s, std::fabs(k.exact_s) * k.digits) << what;
        EXPECT_NEAR(static_cast<double>(f.vp), k.exact_vp, k.exact_vp * k.digits) << what;
        EXPECT_LE(std::fabs(r->s_mb - f.s), tolerance) << what;
        EXPECT_LE(std::fabs(r->vp_mb - f.vp), tolerance) << what;
        const s_vp_tp specified(k.i[0], k.i[1], k.i[2], k.i[3], k.i[4], k.i[5], k.i[6]);
        EXPECT_GE(std::fabs(specified.s_mb - f.s), k.specified_s_error) << what;
    }
}

// Two distinct indices beyond 2^27 steps give branch 1 the same double: the
// accurate arithmetic's general rule takes its limit x^2 / 3 where the compatible one divides 0 by 0.
TEST(accurate_figures, equal_doubles_on_branch_one_take_the_limit)
{
    const std::int32_t n = 2147483646;
    const auto r = accurate_record(0, 1, 10, 20, 0, 0, n);
    ASSERT_EQ(r->a_mb[1], r->b_mb[1]);
    EXPECT_EQ(r->P_mb[1], static_cast<double>(static_cast<long double>(r->a_mb[1]) * r->a_mb[1] / 3));
    EXPECT_FALSE(std::isnan(r->s_mb));
    EXPECT_TRUE(std::isnan(s_vp_tp(0, 1, 10, 20, 0, 0, n).s_mb));
}

// The size of the compatible arithmetic's error that vpscan warns with: the
// largest error of P_m that MPFR finds on the grid's close pairs (where it is
// largest), to a few per cent.
TEST(compatible_arithmetic, warning_size_against_the_measured_error)
{
    for (const std::int32_t n_steps : {16, 30, 100, 200}) {
        const std::int32_t n = n_steps - 1;
        long double largest = 0;
        for (std::int32_t a = 0; a <= n; ++a)
            for (std::int32_t b = a - 2; b <= a + 2; ++b) {
                if (b < 0 || b > n || b == a)
                    continue;
                for (const std::int32_t beta : {0, n / 3, n / 2, n}) {
                    const s_vp_tp r(a, b, beta, beta, 0, 0, n);
                    largest = std::fmax(largest, exact_figures::errors_of(r).P);
                }
            }
        const double estimate = model::compatible_error_estimate(n_steps);
        EXPECT_NEAR(estimate, largest, 0.02 * largest) << n_steps << " steps";
        std::printf("%d steps: largest error of P_m %.3Lg, warning says %.3g\n", n_steps, largest,
                    estimate);
    }
}

}  // namespace
