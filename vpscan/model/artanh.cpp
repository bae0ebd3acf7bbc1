#include "vpscan/model/artanh.h"

#include <array>
#include <cmath>

// Error argument (u = 2^-64; every operation below is correctly rounded)
// ====================================================================
// log_of. v = m 2^k with sqrt(1/2) <= m < sqrt(2), found by frexp and a
// doubling, both exact. ln v = k ln 2 + ln m and
//   ln m = 2 artanh t = 2 t (1 + t^2/3 + t^4/5 + ...),  t = (m - 1) / (m + 1),
// |t| <= 3 - 2 sqrt 2 < 0.1716, t^2 < 0.02944, |ln m| <= ln 2 / 2.
//  - m - 1 is exact (Sterbenz: 1/2 <= m <= 2); m + 1 and the quotient are
//    rounded once each: t within 2u relative.
//  - 13 terms after the first; the tail is below t^28 / 29 / (1 - t^2) <
//    2^-74 relative to 1. The sum p = t^2/3 + ... is below 0.0099, and its
//    Horner evaluation is within a few u of p, under 2^-69 absolute; 2 t (1 + p)
//    takes two roundings more: ln m within 2u (from t) + 2u + 2^-69 < 4.1u,
//    relative.
//  - k ln 2 = k ln2_hi + k ln2_lo: ln2_hi has 48 significant bits, so k ln2_hi
//    is exact for |k| < 2^16 (every long double exponent); k ln2_lo is below
//    2^-33 and rounded once, under 2^-97.
//  - k = 0 returns ln m: 4.1u. Otherwise |ln v| >= |k| ln 2 - ln 2 / 2 >= |ln m|:
//    the 4.1u |ln m| of ln m, one rounding of (k ln2_lo + ln m) below
//    u |ln m| and the last addition's u |ln v| give at most 6.1u |ln v|.
//  log_of is within 7u relative.
//
// artanh_of. artanh e = ln q / 2, q = (1 + e) / (1 - e), for 1/2 <= e < 1, odd in e.
//  - 1 - e is exact (Sterbenz); 1 + e and the quotient are rounded once each:
//    q within 2u relative, which moves ln q by at most 2u absolute.
//  - q >= 3: ln q >= 1.0986, within 7u of itself (log_of) plus the 2u from q,
//    and the halving is exact: artanh e within 7u + 2u / 1.0986 < 9u relative.
// tests/vpscan/model/artanh-test.cpp checks both against MPFR at 160 bits on
// millions of arguments (the largest errors it sees are far below these).

namespace model {

namespace {
using ld = long double;
static_assert(__LDBL_MANT_DIG__ == 64, "the error argument assumes the x87 64-bit significand");

constexpr ld ln2_hi = 0xb.17217f7d1cfp-4L;       // ln 2 to 48 bits
constexpr ld ln2_lo = 0xf.35793c7673007e6p-53L;  // ln 2 - ln2_hi, rounded
constexpr ld root_half = 0xb.504f333f9de6484p-4L;  // sqrt(1/2), rounded

// 1 / (2j + 1), j = 1 ... 13, rounded once each when compiled.
constexpr std::array<ld, 13> odd_reciprocals = [] {
    std::array<ld, 13> c{};
    for (int j = 1; j <= 13; ++j)
        c[j - 1] = 1.0L / (2 * j + 1);
    return c;
}();

// 2 artanh t for |t| < 0.1716: the odd series by Horner in t^2.
ld twice_artanh_small(ld t)
{
    const ld t2 = t * t;
    ld p = 0;
    for (int j = 13; j >= 1; --j)
        p = (p + odd_reciprocals[j - 1]) * t2;
    const ld twice_t = 2 * t;
    return twice_t + twice_t * p;
}
}  // namespace

ld log_of(ld v)
{
    int k = 0;
    ld m = std::frexp(v, &k);  // v = m 2^k, 1/2 <= m < 1
    if (m < root_half) {
        m *= 2;
        --k;
    }
    const ld log_m = twice_artanh_small((m - 1) / (m + 1));
    if (k == 0)
        return log_m;
    const ld K = k;
    return K * ln2_hi + (K * ln2_lo + log_m);
}

ld artanh_of(ld e)
{
    if (e < 0)
        return -artanh_of(-e);
    return log_of((1 + e) / (1 - e)) / 2;
}

}  // namespace model
