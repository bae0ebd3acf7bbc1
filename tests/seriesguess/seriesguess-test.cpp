/*
 * Checks how a strategy turns a 2x2 operator and a series of outcomes into an estimate of the
 * weight g. Helpers build a parameter store holding N and an operator with a chosen diagonal; the
 * constructor reads both, and throws when p_0 and p_1 lie too close together. Outcomes then reach
 * the strategy in two ways: written straight into its stored series through a derived class, or
 * passed to a uniform_tracking_tp that owns it. Expected values are worked out by hand, except in
 * the last test, which draws random outcomes.
 */
#include "measurement.h"
#include "params.h"
#include "uniform-tracking_r-nser-guess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using strategy_tp = uniform_tracking_tp::r_nser_guess_tp;
const std::string invalid_M_message = "The selected guess demands sqrt(|M_11|) != sqrt(|M_00|).";

params_tp params_with_N(const std::string& N)
{
    params_tp params;
    params.set("r-n-series-guess", "N", N);
    return params;
}

// Elements go in row by row. The off-diagonal pair is nonzero by default, so a strategy that read
// it would show different probabilities in the reports.
operator_tp diagonal(complex_double M_00, complex_double M_11, complex_double off = {0.3, -0.2})
{
    return {M_00, off, -off, M_11};
}

// Opens the protected members to the tests.
class probe_tp : public strategy_tp {
public:
    using strategy_tp::strategy_tp;
    using strategy_tp::g_mb;
    using strategy_tp::N_mb;
    using strategy_tp::outcomes_mb;
    using strategy_tp::sec_name;
    using strategy_tp::update_guess;
};

std::string report(const strategy_tp& g)
{
    std::ostringstream o;
    g.stream_misc(o);
    return o.str();
}

// An element whose squared magnitude, real^2 + imag^2 in double, is exactly
// `target`: searched near sqrt(target) with a small imaginary part.
complex_double element_with_squared_magnitude(double target)
{
    const double root = std::sqrt(target);
    for (int k = 0; k < 1000; ++k) {
        // The real part alone can miss the target: near 1e-10 doubles lie about 1.3e-26 apart, but
        // one step of re near 1e-5 moves its square by about 3.4e-26. Adding im * im, about 1e-26
        // at k = 1, shifts the sum by finer amounts.
        const double im = k * 1e-13;
        double re = std::sqrt(target - im * im);
        for (int step = 0; step < 4; ++step) {
            if (re * re + im * im == target)
                return {re, im};
            // One representable step up if the sum is too small, down if too large.
            re = std::nextafter(re, re * re + im * im < target ? 1.0 : 0.0);
        }
    }
    // No exact match found; the caller must check the result, as the refusal test does with its
    // ASSERT_EQ.
    return {root, 0};
}

struct refused_row_tp {
    const char* what;
    complex_double M_00, M_11;
};

TEST(r_nser_guess, refuses_operators_with_equal_probabilities)
{
    const complex_double gap_root = element_with_squared_magnitude(1e-10);
    // Without an exact 1e-10 the two gap rows would no longer test the bound itself, which is
    // still refused.
    ASSERT_EQ(gap_root.real() * gap_root.real() + gap_root.imag() * gap_root.imag(), 1e-10);
    const refused_row_tp rows[] = {
        {"identity", 1, 1},
        {"1 and -1", 1, -1},
        {"1 and i", 1, complex_double(0, 1)},
        {"both zero", 0, 0},
        {"gap of exactly 1e-10", 0, gap_root},
        {"gap of exactly 1e-10, other order", gap_root, 0},
    };
    for (const refused_row_tp& row : rows) {
        params_tp params = params_with_N("4");
        try {
            // An exception of another type is not caught here and fails the test.
            strategy_tp g(params, diagonal(row.M_00, row.M_11));
            ADD_FAILURE() << row.what << ": accepted";
        } catch (const strategy_tp::invalid_M_error_tp& e) {
            EXPECT_EQ(std::string(e.what()), invalid_M_message) << row.what;
        }
    }
}

TEST(r_nser_guess, accepts_a_gap_just_above_the_bound_in_either_order)
{
    double above = std::sqrt(1e-10);
    // The rounded root may square to 1e-10 or less, so it is raised until its square passes the
    // bound.
    while (above * above <= 1e-10)
        above = std::nextafter(above, 1.0);
    for (const auto& [M_00, M_11] : {std::pair<double, double>{0, above}, {above, 0}}) {
        ASSERT_GT(std::norm(complex_double(above)), 1e-10);
        params_tp params = params_with_N("4");
        EXPECT_NO_THROW(strategy_tp(params, diagonal(M_00, M_11))) << M_00 << " " << M_11;
    }
}

TEST(r_nser_guess, members_from_the_diagonal_only)
{
    params_tp params = params_with_N("4");
    const strategy_tp g(params, diagonal(0.5, 1, {7, 7}));
    const strategy_tp other_off_diagonal(params, diagonal(0.5, 1, {0, 0}));
    // Swapping the diagonal flips the sign of delta_p, while the mean p_bar stays (0.25 + 1) / 2 =
    // 0.625.
    const strategy_tp swapped(params, diagonal(1, 0.5));
    const std::string base = "section = r-n-series-guess\nguess = 0\n";
    EXPECT_EQ(report(g), base + "p_0 = 0.25\np_1 = 1\ndelta_p = 0.75\np_bar = 0.625\n");
    EXPECT_EQ(report(other_off_diagonal), report(g));
    EXPECT_EQ(report(swapped), base + "p_0 = 1\np_1 = 0.25\ndelta_p = -0.75\np_bar = 0.625\n");
}

TEST(r_nser_guess, phase_does_not_enter_the_probabilities)
{
    params_tp params = params_with_N("4");
    // Squared magnitudes: 0.5^2 = 0.25, and 0.36 + 0.64 = 1.
    const strategy_tp g(params, diagonal(complex_double(0, 0.5), complex_double(-0.6, 0.8)));
    EXPECT_EQ(report(g).substr(report(g).find("p_0")),
              "p_0 = 0.25\np_1 = 1\ndelta_p = 0.75\np_bar = 0.625\n");
}

TEST(r_nser_guess, base_constructor_errors_pass_unchanged)
{
    params_tp no_N;
    EXPECT_THROW(strategy_tp(no_N, diagonal(0.5, 1)), params_tp::missing_error_tp);
    params_tp zero = params_with_N("0");
    EXPECT_THROW(strategy_tp(zero, diagonal(0.5, 1)),
                 uniform_tracking_tp::nser_guess_tp::N_smaller_than_one_error_tp);
    // The base's error comes first, even for an operator that would be refused.
    EXPECT_THROW(strategy_tp(zero, diagonal(1, 1)),
                 uniform_tracking_tp::nser_guess_tp::N_smaller_than_one_error_tp);
}

struct series_row_tp {
    std::vector<int> outcomes;
    double g;
};

// p_0 = 0.25, p_1 = 1, N = 4: g = (N_0 / 4 - 0.25) / 0.75.
TEST(r_nser_guess, update_guess_from_the_series)
{
    // First row: three zeros among four outcomes give (0.75 - 0.25) / 0.75 = 2/3.
    const series_row_tp rows[] = {
        {{0, 1, 0, 0}, 2.0 / 3},
        {{0, 0, 0, 0}, 1},
        {{0, 1, 1, 0}, 1.0 / 3},
        {{1, 1, 1, 1}, -1.0 / 3},            // not clamped
        {{2, -1, 0, 7}, 0},                  // every outcome but 0 counts alike
        {{0, 0}, 1.0 / 3},                   // over N_mb = 4, not over the 2 stored
        {{}, -1.0 / 3},                      // empty: g = -p_0 / delta_p
    };
    for (const series_row_tp& row : rows) {
        params_tp params = params_with_N("4");
        probe_tp g(params, diagonal(0.5, 1));
        g.outcomes_mb = row.outcomes;
        g.update_guess();
        EXPECT_NEAR(g.g_mb, row.g, 1e-15) << ::testing::PrintToString(row.outcomes);
        // Updating the guess must leave the stored series as it was.
        EXPECT_EQ(g.outcomes_mb, row.outcomes);
    }
}

TEST(r_nser_guess, section_name)
{
    params_tp params = params_with_N("4");
    const probe_tp g(params, diagonal(0.5, 1));
    EXPECT_EQ(g.sec_name(), "r-n-series-guess");
    // The second call shows that asking for the name does not use it up.
    EXPECT_EQ(g.sec_name(), "r-n-series-guess");
    EXPECT_EQ(g.N_mb, 4u);
}

TEST(r_nser_guess, through_the_core_after_each_outcome)
{
    params_tp params = params_with_N("4");
    uniform_tracking_tp tracking(std::make_unique<strategy_tp>(params, diagonal(0.5, 1)));
    // The fifth outcome pushes out the oldest 0, leaving two zeros: (0.5 - 0.25) / 0.75 = 1/3.
    const int outcomes[] = {0, 1, 0, 0, 1};
    // The last four after each step: {0}, {0,1}, {0,1,0}, {0,1,0,0}, {1,0,0,1}.
    const double expected[] = {0, 0, 1.0 / 3, 2.0 / 3, 1.0 / 3};
    for (int i = 0; i < 5; ++i) {
        tracking.measure(outcomes[i]);
        EXPECT_NEAR(tracking.estimate(), expected[i], 1e-15) << "after outcome " << i;
    }
}

// Outcomes drawn with P(0) = (1 - g) p_0 + g p_1 for a known g: the estimate
// lands within a few standard errors of it.
TEST(r_nser_guess, estimates_a_known_weight)
{
    const operator_tp M0 = diagonal(0.5, std::sqrt(0.9));  // p_0 = 0.25, p_1 = 0.9
    // As many draws as the series holds, so the estimate rests on all of them.
    const unsigned N = 20000;
    for (double g_true : {0.0, 0.3, 0.77, 1.0}) {
        params_tp params = params_with_N(std::to_string(N));
        uniform_tracking_tp tracking(std::make_unique<strategy_tp>(params, M0));
        // Seeded afresh for each weight, which keeps the draws repeatable and independent of the
        // loop's order.
        std::mt19937_64 generator(20261215);
        for (unsigned i = 0; i < N; ++i)
            tracking.measure(draw_outcome(M0, g_true, generator));
        const double P_0 = outcome_0_probability(M0, g_true);
        // The estimate is linear in the share of zeros, so that share's binomial error is divided
        // by p_1 - p_0. For g = 0, P_0 = 0.25 gives about 0.0031 / 0.65 = 0.0047.
        const double standard_error = std::sqrt(P_0 * (1 - P_0) / N) / (0.9 - 0.25);
        EXPECT_NEAR(tracking.estimate(), g_true, 4 * standard_error + 1e-12) << "g = " << g_true;
    }
}

}  // namespace
