// A pretend simulator: builds the "r-n-series-guess" strategy from its
// parameter store and a measurement operator, runs it through the core on
// outcomes drawn for a known weight g, and checks the estimate. It is what a
// simulator built against the toolkit does, through either way of using it;
// the part between the markers, the whole program, is docs/seriesguess.md's
// example.
// [using the strategy]
#include "measurement.h"                     // the stand-in core's outcomes (draw_outcome)
#include "params.h"                          // the core's parameter store
#include "uniform-tracking.h"                // the core's tracking
#include "uniform-tracking_r-nser-guess.h"   // the strategy (brings h2.h: operator_tp)

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

// The strategy reads its series length N from the section "r-n-series-guess"
// and takes p_0 = |M0(0,0)|^2 and p_1 = |M0(1,1)|^2 from the measurement
// operator of outcome 0.
std::unique_ptr<uniform_tracking_tp::r_nser_guess_tp> make_strategy(params_tp& params,
                                                                    const operator_tp& M0,
                                                                    unsigned N)
{
    params.set("r-n-series-guess", "N", std::to_string(N));
    try {
        return std::make_unique<uniform_tracking_tp::r_nser_guess_tp>(params, M0);
    } catch (const uniform_tracking_tp::r_nser_guess_tp::invalid_M_error_tp& e) {
        // |p_1 - p_0| <= 1e-10: both outcomes are equally likely whatever g
        // is, so the outcomes say nothing about it.
        std::fprintf(stderr, "no r-n-series-guess for this M0: %s\n", e.what());
        return nullptr;
    }
}

int main()
{
    const unsigned N = 20000;
    const double g_true = 0.42;
    // p_0 = 0.25, p_1 = 0.9.
    const operator_tp M0{complex_double{0.5, 0}, complex_double{0.1, 0}, complex_double{0.1, 0},
                         complex_double{std::sqrt(0.9), 0}};
    params_tp params;
    auto strategy = make_strategy(params, M0, N);
    // An operator that cannot tell g apart is refused.
    params_tp other_params;
    const operator_tp blind{complex_double{0.5, 0}, complex_double{0, 0}, complex_double{0, 0},
                            complex_double{0.5, 0}};
    if (!strategy || make_strategy(other_params, blind, N)) {
        std::fprintf(stderr, "pretend simulator: the strategy was refused, or a blind M0 was not\n");
        return 1;
    }

    // The core's tracking owns the strategy; each outcome (0 or 1, drawn
    // here by the stand-in core for the weight g_true) is handed to it, and
    // the estimate is g = (r - p_0) / (p_1 - p_0) over the last N outcomes.
    uniform_tracking_tp tracking(std::move(strategy));
    std::mt19937_64 generator(20261216);
    for (unsigned i = 0; i < N; ++i)
        tracking.measure(draw_outcome(M0, g_true, generator));

    const double P_0 = outcome_0_probability(M0, g_true);
    const double standard_error = std::sqrt(P_0 * (1 - P_0) / N) / (0.9 - 0.25);
    const double estimate = tracking.estimate();
    std::printf("estimate %.6f for g = %.2f (standard error %.6f)\n", estimate, g_true,
                standard_error);
    if (!(std::fabs(estimate - g_true) <= 4 * standard_error)) {
        std::fprintf(stderr, "pretend simulator: the estimate is more than 4 standard errors off\n");
        return 1;
    }
    return 0;
}
// [end]
