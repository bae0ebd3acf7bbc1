/*
 * Sums the series for h, h' and h'' by Horner's scheme, from the last coefficient down, where e^2
 * is at most 1/4, and uses closed forms in artanh e beyond. The split keeps the closed forms,
 * which divide by powers of e and subtract nearly equal numbers in R, away from small e.
 */
#include "vpscan/model/h-function.h"

#include "vpscan/model/artanh.h"

#include <array>
#include <limits>

namespace model {

namespace {
// 1 / ((2k - 1)(2k + 1)(2k + 3)) for k = 1 ... 26, each rounded once when compiled.
constexpr int h_terms = 26;
constexpr std::array<long double, h_terms> h_coefficients = [] {
    std::array<long double, h_terms> c{};
    for (int k = 1; k <= h_terms; ++k)
        c[k - 1] = 1.0L / ((2.0L * k - 1) * (2.0L * k + 1) * (2.0L * k + 3));
    return c;
}();
}  // namespace

h_tp h_of(long double e)
{
    using ld = long double;
    const ld e2 = e * e;
    if (e2 <= 0.25L) {
        ld sum = 0, derivative = 0;
        for (int k = h_terms; k >= 1; --k) {
            const ld coefficient = h_coefficients[k - 1];
            // Adding before multiplying leaves each term of h its factor e^2, so h(0) is 0; the
            // derivative multiplies first, and the factor e it still lacks comes with the return.
            sum = (sum + coefficient) * e2;
            derivative = derivative * e2 + 2 * k * coefficient;
        }
        return {sum, derivative * e};
    }
    const ld one_minus_e2 = 1 - e2;
    if (one_minus_e2 <= 0)
        return {1.0L / 12, e / 4};
    const ld R = artanh_of(e) - e - e * e2 / 3;
    const ld h = (e2 + e2 * e2) / 24 + one_minus_e2 * one_minus_e2 * R / (8 * e * e2);
    const ld dh = (e + 2 * e * e2) / 12 + one_minus_e2 * e / 8
                  - one_minus_e2 * (e2 + 3) * R / (8 * e2 * e2);
    return {h, dh};
}

long double h_second_of(long double e)
{
    using ld = long double;
    const ld e2 = e * e;
    if (e2 <= 0.25L) {
        ld sum = 0;
        for (int k = h_terms; k >= 1; --k)
            sum = sum * e2 + 2 * k * (2 * k - 1) * h_coefficients[k - 1];
        return sum;
    }
    if (e2 >= 1)
        return std::numeric_limits<ld>::infinity();
    const ld R = artanh_of(e) - e - e * e2 / 3;
    return (3 - e2) * R / (2 * e * e2 * e2) - 1.0L / 6;
}

}  // namespace model
