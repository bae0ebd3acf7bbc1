// The accurate arithmetic's own logarithm and artanh against MPFR at 160 bits,
// on millions of arguments: the whole long double range, the neighbourhoods
// where the argument reduction switches, and every e = (x^2 - y^2) / (x^2 + y^2)
// that amplitude pairs in (0, 1] with y / x >= 2^-31 can make.
#include "vpscan/model/artanh.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#ifndef ARTANH_RANDOM_COUNT
#define ARTANH_RANDOM_COUNT 300000
#endif

namespace {

using ld = long double;
constexpr long count = ARTANH_RANDOM_COUNT;
const ld u = std::ldexp(1.0L, -64);

using oracle_tp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The largest relative error in units of u, and the argument where it occurred.
struct worst_tp {
    double in_u = 0;
    ld argument = 0;
    long checked = 0;
};

class checker_tp {
public:
    explicit checker_tp(oracle_tp oracle) : oracle_mb(oracle)
    {
        mpfr_inits2(160, x_mb, exact_mb, difference_mb, static_cast<mpfr_ptr>(nullptr));
    }
    ~checker_tp() { mpfr_clears(x_mb, exact_mb, difference_mb, static_cast<mpfr_ptr>(nullptr)); }
    checker_tp(const checker_tp&) = delete;
    checker_tp& operator=(const checker_tp&) = delete;

    void check(ld argument, ld computed)
    {
        mpfr_set_ld(x_mb, argument, MPFR_RNDN);
        oracle_mb(exact_mb, x_mb, MPFR_RNDN);
        ++worst_mb.checked;
        if (mpfr_zero_p(exact_mb)) {
            if (computed != 0)
                record(argument, INFINITY);
            return;
        }
        mpfr_set_ld(difference_mb, computed, MPFR_RNDN);  // exact: 64 bits into 160
        mpfr_sub(difference_mb, difference_mb, exact_mb, MPFR_RNDN);
        mpfr_div(difference_mb, difference_mb, exact_mb, MPFR_RNDN);
        record(argument, std::fabs(static_cast<double>(mpfr_get_ld(difference_mb, MPFR_RNDN) / u)));
    }
    const worst_tp& worst() const { return worst_mb; }

private:
    void record(ld argument, double in_u)
    {
        if (in_u > worst_mb.in_u || std::isnan(in_u))
            worst_mb = {in_u, argument, worst_mb.checked};
    }
    oracle_tp oracle_mb;
    mpfr_t x_mb, exact_mb, difference_mb;
    worst_tp worst_mb;
};

std::string report(const char* what, const worst_tp& w)
{
    char text[200];
    std::snprintf(text, sizeof text, "%s: %ld arguments, largest error %.3f u at %La", what, w.checked,
                  w.in_u, w.argument);
    return text;
}

// A long double of 64 random significand bits in [1, 2), scaled by 2^exponent.
ld random_scaled(std::mt19937_64& random, int exponent)
{
    const ld significand = 1 + std::ldexp(static_cast<ld>(random() >> 1), -63);
    return std::ldexp(significand, exponent);
}

TEST(own_logarithm, within_7u_over_the_whole_range)
{
    std::mt19937_64 random(20261217);
    checker_tp checker(mpfr_log);
    auto check = [&](ld v) { checker.check(v, model::log_of(v)); };
    std::uniform_int_distribution<int> any_exponent(-16445, 16383);
    std::uniform_int_distribution<int> near_one(-3, 2);
    for (long i = 0; i < count; ++i) {
        check(random_scaled(random, any_exponent(random)));
        check(random_scaled(random, near_one(random)));
    }
    // Where the reduction switches (sqrt(1/2), times powers of two), next to
    // 1 (ln v tiny, relative error hardest) and at the ends of the range.
    const ld root_half = std::sqrt(0.5L);
    for (int k = -70; k <= 70; ++k)
        for (ld v = std::ldexp(root_half, k), step = 0; step < 2000; ++step) {
            check(v);
            check(std::ldexp(root_half, k) - (v - std::ldexp(root_half, k)));
            v = std::nextafter(v, INFINITY);
        }
    for (ld below = 1, above = 1, n = 0; n < 20000; ++n) {
        below = std::nextafter(below, 0.0L), above = std::nextafter(above, 2.0L);
        check(below);
        check(above);
    }
    for (int k = 1; k <= 63; ++k) {
        check(1 + std::ldexp(1.0L, -k));
        check(1 - std::ldexp(1.0L, -k));
    }
    for (ld v : {std::numeric_limits<ld>::denorm_min(), std::numeric_limits<ld>::min(),
                 std::numeric_limits<ld>::max(), 2.0L, 0.5L, 1.0L})
        check(v);
    const worst_tp& worst = checker.worst();
    std::printf("%s\n", report("log_of", worst).c_str());
    EXPECT_LE(worst.in_u, 7.0) << report("log_of", worst);
}

TEST(own_artanh, within_9u_where_the_accurate_arithmetic_takes_it)
{
    std::mt19937_64 random(1712);
    checker_tp checker(mpfr_atanh);
    auto check = [&](ld e) {
        checker.check(e, model::artanh_of(e));
        checker.check(-e, model::artanh_of(-e));
    };
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> gap_exponent(-64, -2);
    for (long i = 0; i < count / 2; ++i) {
        // Uniform in [1/2, 1), and 1 - e spread over every binade down to 2^-64.
        check(0.5L + std::ldexp(static_cast<ld>(random() >> 1), -64));
        const ld gap = random_scaled(random, gap_exponent(random));
        if (gap <= 0.5L)
            check(1 - gap);
        // e as the accurate arithmetic forms it from two amplitudes x > y with
        // y / x >= 2^-31 and e^2 > 1/4.
        const double x = unit(random) + 1e-300;
        const double y = x * std::ldexp(unit(random), -static_cast<int>(random() % 32));
        const ld X = x, Y = y;
        const ld e = (X - Y) * (X + Y) / (X * X + Y * Y);
        if (e * e > 0.25L && e < 1)
            check(e);
    }
    for (ld e = 0.5L, n = 0; n < 20000; ++n, e = std::nextafter(e, 1.0L))
        check(e);
    for (ld e = std::nextafter(1.0L, 0.0L), n = 0; n < 20000; ++n, e = std::nextafter(e, 0.0L))
        check(e);
    const worst_tp& worst = checker.worst();
    std::printf("%s\n", report("artanh_of", worst).c_str());
    EXPECT_LE(worst.in_u, 9.0) << report("artanh_of", worst);
}

}  // namespace
