// A pretend simulator: builds the "r-n-series-guess" strategy from its
// parameter store and a measurement operator, runs it through the core on
// outcomes drawn for a known weight g, and checks the estimate. It is what a
// simulator built against the toolkit does, through either way of using it.
#include "measurement.h"
#include "params.h"
#include "uniform-tracking.h"
#include "uniform-tracking_r-nser-guess.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

int main()
{
    using strategy_tp = uniform_tracking_tp::r_nser_guess_tp;
    const unsigned N = 20000;
    const double g_true = 0.42;
    params_tp params;
    params.set("r-n-series-guess", "N", std::to_string(N));
    // p_0 = 0.25, p_1 = 0.9.
    const operator_tp M0{complex_double{0.5, 0}, complex_double{0.1, 0}, complex_double{0.1, 0},
                         complex_double{std::sqrt(0.9), 0}};
    uniform_tracking_tp tracking(std::make_unique<strategy_tp>(params, M0));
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
