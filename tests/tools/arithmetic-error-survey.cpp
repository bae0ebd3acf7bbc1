// How far each arithmetic's figures lie from the exact ones (MPFR) on a grid:
// the largest error of P_m, s and vp over every close amplitude pair
// (|i_a_0 - i_b_0| <= 2, where the general rule cancels) and over random
// configurations. The README's "Accuracy" figures come from here.
//
// usage: arithmetic-error-survey STEPS... (each at least 2)
// One line per grid and arithmetic; status 1 if an accurate figure lies
// beyond 2^-52.
#include "tests/vpscan/exact-figures.h"
#include "vpscan/s-vp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

struct largest_tp {
    exact_figures::errors_tp error;
    double vp_low = INFINITY, vp_high = -INFINITY;  // the range of vp written

    void take(const s_vp_tp& r)
    {
        const exact_figures::errors_tp e = exact_figures::errors_of(r);
        error.P = std::fmax(error.P, e.P);
        error.s = std::fmax(error.s, e.s);
        error.vp = std::fmax(error.vp, e.vp);
        vp_low = std::fmin(vp_low, r.vp_mb);
        vp_high = std::fmax(vp_high, r.vp_mb);
    }
};

// Every close pair at six betas and two gammas, both cases; then random
// configurations of the grid.
template <typename visit_tp>
void for_each_surveyed(std::int32_t n, visit_tp&& visit)
{
    const std::int32_t betas[] = {0, 1, n / 4, n / 2, n - 1, n};
    for (std::int32_t a = 0; a <= n; ++a)
        for (std::int32_t b = a - 2; b <= a + 2; ++b) {
            if (b < 0 || b > n || b == a)
                continue;
            for (std::size_t i = 0; i < 6; ++i)
                for (const std::int32_t gamma : {0, n / 3}) {
                    visit(a, b, betas[i], betas[(i + 2) % 6], gamma, gamma);
                    visit(a, b, betas[i], betas[(i + 2) % 6], gamma, n - gamma);
                }
        }
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    std::uniform_int_distribution<std::int32_t> index(0, n);
    for (int i = 0; i < 100000; ++i) {
        const std::int32_t a = index(random), b = index(random), g = index(random);
        visit(a, b, index(random), index(random), g, i % 2 ? g : n - g);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: arithmetic-error-survey STEPS...\n");
        return 2;
    }
    const long double tolerance = std::ldexp(1.0L, -52);
    bool accurate_within = true;
    std::printf("steps\tarithmetic\tP_m error\ts error\tvp error\tvp from\tvp to\n");
    for (int i = 1; i < argc; ++i) {
        const long n_steps = std::strtol(argv[i], nullptr, 10);
        if (n_steps < 2 || n_steps > 1000000) {
            std::fprintf(stderr, "arithmetic-error-survey: '%s' is not a step count from 2 to 1000000\n",
                         argv[i]);
            return 2;
        }
        const auto n = static_cast<std::int32_t>(n_steps - 1);
        largest_tp specified, accurate;
        for_each_surveyed(n, [&](std::int32_t a, std::int32_t b, std::int32_t beta_0,
                                 std::int32_t beta_1, std::int32_t gamma_0, std::int32_t gamma_1) {
            s_vp_tp r(a, b, beta_0, beta_1, gamma_0, gamma_1, n);
            specified.take(r);
            refigure_accurately(r);
            accurate.take(r);
        });
        for (const auto& [name, l] : {std::pair{"specified", &specified}, std::pair{"accurate", &accurate}})
            std::printf("%ld\t%s\t%.2Lg\t%.2Lg\t%.2Lg\t%.6g\t%.6g\n", n_steps, name, l->error.P,
                        l->error.s, l->error.vp, l->vp_low, l->vp_high);
        accurate_within = accurate_within && accurate.error.P <= tolerance
                          && accurate.error.s <= tolerance && accurate.error.vp <= tolerance;
    }
    return accurate_within ? 0 : 1;
}
