#include "vpscan/model/circular.h"

#include <array>
#include <cmath>

// Accuracy (u = 2^-64). The optimiser needs its function and gradient to agree
// to a few u, not correct rounding; what has to be exact is that the same
// operations run everywhere, which they do: only correctly rounded basic
// operations and sqrt, coefficients rounded once when compiled.
//  - sin_cos_of: angle = k pi/2 + r with k the nearest integer to angle / (pi/2)
//    (ties either way: |r| stays within pi/4 and a few u)
//    and r = (angle - k pi/2_hi) - k pi/2_lo, pi/2_hi with 62 bits so that
//    k pi/2_hi is exact for |k| <= 2 and the first subtraction is exact
//    (Sterbenz) where r is small; |r| <= pi/4 + a few u. Taylor series of sin r
//    and cos r to r^23 and r^22: the tails are below (pi/4)^24 / 24! < 2^-86.
//    Each is a few u of 1 in absolute terms.
//  - angle_of_sine: asin v = 2 atan(v / (1 + sqrt(1 - v^2))) takes v in [0, 1]
//    to an atan of w in [0, 1]; atan w = 2 atan(w / (1 + sqrt(1 + w^2))) twice
//    more brings w below tan(pi/16) < 0.1990, where the series to w^31 has a
//    tail below 0.199^33 / 33 < 2^-81. Each halving loses a few u relative
//    (1 - v^2 loses more near v = 1 in absolute terms, but only as much as the
//    rounding of v itself moves asin v there).
// tests/vpscan/model/frontier-figures-test.cpp checks both against MPFR.

namespace model {

namespace {
using ld = long double;

constexpr ld half_pi_hi = 0xc.90fdaa22168c234p-3L;   // pi / 2, 62 significant bits
constexpr ld half_pi_lo = 0xc.4c6628b80dc1cd1p-67L;  // pi / 2 - half_pi_hi, rounded

template <int count, int first>
constexpr std::array<ld, count> reciprocal_factorials()
{
    // (-1)^i / (first + 2i)! for i = 0 ... count - 1, each rounded once.
    std::array<ld, count> c{};
    for (int i = 0; i < count; ++i) {
        ld factorial = 1;
        for (int j = 2; j <= first + 2 * i; ++j)
            factorial *= j;  // exact: up to 25! the odd part has at most 62 bits
        c[i] = (i % 2 ? -1 : 1) / factorial;
    }
    return c;
}

constexpr auto sin_coefficients = reciprocal_factorials<12, 1>();  // 1/1!, -1/3!, ..., -1/23!
constexpr auto cos_coefficients = reciprocal_factorials<12, 0>();  // 1/0!, -1/2!, ..., -1/22!

// Odd series w - w^3/3 + w^5/5 - ... for |w| < 0.2, to w^31.
constexpr std::array<ld, 16> atan_coefficients = [] {
    std::array<ld, 16> c{};
    for (int i = 0; i < 16; ++i)
        c[i] = (i % 2 ? -1.0L : 1.0L) / (2 * i + 1);
    return c;
}();

// sum_i c_i r2^i by Horner.
template <std::size_t count>
ld in_powers(const std::array<ld, count>& c, ld r2)
{
    ld sum = 0;
    for (std::size_t i = count; i-- > 0;)
        sum = sum * r2 + c[i];
    return sum;
}

// atan w = 2 atan(w / (1 + sqrt(1 + w^2))): halves the angle.
ld halved_tangent(ld w) { return w / (1 + sqrtl(1 + w * w)); }
}  // namespace

sin_cos_tp sin_cos_of(ld angle)
{
    // The nearest integer (ties away from 0) by truncation: |k| <= 2 here.
    const ld quadrants = angle / half_pi_hi;
    const ld k = static_cast<ld>(static_cast<long>(quadrants + (quadrants >= 0 ? 0.5L : -0.5L)));
    const ld r = (angle - k * half_pi_hi) - k * half_pi_lo;
    const ld r2 = r * r;
    const ld sin_r = r * in_powers(sin_coefficients, r2);
    const ld cos_r = in_powers(cos_coefficients, r2);
    switch ((static_cast<int>(k) % 4 + 4) % 4) {
    case 0: return {sin_r, cos_r};
    case 1: return {cos_r, -sin_r};
    case 2: return {-sin_r, -cos_r};
    default: return {-cos_r, sin_r};
    }
}

ld angle_of_sine(ld v)
{
    const ld w1 = v / (1 + sqrtl((1 - v) * (1 + v)));  // tan(asin v / 2) <= 1
    const ld w3 = halved_tangent(halved_tangent(w1));   // tan(asin v / 8) < 0.1990
    return 8 * (w3 * in_powers(atan_coefficients, w3 * w3));
}

}  // namespace model
