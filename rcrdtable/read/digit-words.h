// Digits converted a word at a time: eight ASCII digits in one 64-bit word
// joined by three multiplications, and the mantissas built from such words.
#pragma once

#include "rcrdtable/read/number-syntax.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The value of eight digits, byte 0 the most significant, each byte holding
// its digit in its low four bits (an ASCII digit, or a zero byte for a
// leading zero): three multiplications join neighbours into pairs, fours and
// the eight. The technique ("SIMD within a register" digit parsing) is
// Johnny Lee's ("Fast numeric string to int", johnnylee-sde.github.io),
// known from Daniel Lemire's "Quickly parsing eight digits" (2018) and
// simdjson's parse_eight_digits_unrolled.
inline std::uint64_t eight_digits_value(std::uint64_t bytes)
{
    bytes = (bytes & 0x0F0F0F0F0F0F0F0F) * (1 + (10 << 8)) >> 8;
    bytes = (bytes & 0x00FF00FF00FF00FF) * (1 + (100 << 16)) >> 16;
    return (bytes & 0x0000FFFF0000FFFF) * (1 + (10000ULL << 32)) >> 32;
}

// The n digits (0 to 8) at p as a number. Reads 8 bytes from p.
inline std::uint64_t digits_value(const char* p, unsigned n)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    // The digits moved up, the bytes after them out: zero bytes lead.
    return n == 0 ? 0 : eight_digits_value(bytes << (64 - 8 * n));
}

// 10^0 to 10^16.
inline constexpr auto powers_of_ten = [] {
    std::array<std::uint64_t, 17> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 10;
    return p;
}();

// The n digits (0 to 16) at p as a number: the last eight, and any before
// them. Reads 8 bytes from p and from p + n - 8. (Eight digits or fewer are
// the common case by far: the branch costs less than a second conversion.)
inline std::uint64_t sixteen_digits_value(const char* p, unsigned n)
{
    if (n <= 8)
        return digits_value(p, n);
    return digits_value(p, n - 8) * powers_of_ten[8] + digits_value(p + n - 8, 8);
}

// Masks of the low n bytes of a word, n from 0 to 8.
inline constexpr auto low_bytes = [] {
    std::array<std::uint64_t, 9> m{};
    for (std::size_t n = 1; n < m.size(); ++n)
        m[n] = m[n - 1] << 8 | 0xFF;
    return m;
}();

// 2^(8 k) for k = 0 to 8, the last wrapping to 0: a multiplication by entry
// k moves a word's bytes up by k as a shift by 8 k would (by 64 to nothing),
// in one micro-op where a shift by a variable count takes up to three.
inline constexpr auto byte_moves = [] {
    std::array<std::uint64_t, 9> m{};
    for (std::size_t k = 0; k < 8; ++k)
        m[k] = std::uint64_t{1} << (8 * k);
    return m;
}();

// At most eight digits in all, the common case by far (six significant
// digits as rcrd files write them, 0.0123456 included): the digits before
// the point and those after it joined in one word, less than one conversion.
inline std::uint64_t joined_digits_value(const char* first, unsigned point,
                                         unsigned fraction_digits)
{
    std::uint64_t integer, fraction;
    std::memcpy(&integer, first, sizeof integer);
    std::memcpy(&fraction, first + point + 1, sizeof fraction);
    // point may be 8, when no fraction digit is left.
    const std::uint64_t joined =
        (integer & low_bytes[point]) | (fraction & low_bytes[fraction_digits]) * byte_moves[point];
    // At least one digit: moved up by at most 7 bytes, zero bytes lead.
    return eight_digits_value(joined * byte_moves[8 - point - fraction_digits]);
}

// The digits of a mantissa of `length` bytes at first, its point at index
// `point` (point == length when it has none), as a whole number and the
// count of digits after the point. Reads 8 bytes from first and 16 from
// just after the point. Settles mantissas with at most eight digits before
// the point and sixteen in all (the six significant digits of 0.000123456
// included) whose value is at most 2^53, so exact in double; false leaves
// the number to scan_short_number.
inline bool mantissa_digits(const char* first, unsigned length, unsigned point,
                            std::uint64_t& mantissa, unsigned& fraction_digits)
{
    fraction_digits = point < length ? length - point - 1 : 0;
    assert(point + fraction_digits > 0);  // a mantissa has a digit
    if (point + fraction_digits <= 8) {
        mantissa = joined_digits_value(first, point, fraction_digits);
        return true;
    }
    if (point > 8 || point + fraction_digits > 16)
        return false;
    // Below 10^16: no overflow.
    mantissa = digits_value(first, point) * powers_of_ten[fraction_digits]
               + sixteen_digits_value(first + point + 1, fraction_digits);
    return mantissa <= (std::uint64_t{1} << 53);
}

// The exponent's one or two digits at p.
inline int exponent_digits_value(const char* p, unsigned n)
{
    const int first = p[0] - '0';
    return n == 1 ? first : first * 10 + (p[1] - '0');
}

// The value of mantissa * 10^(exponent - fraction_digits), correctly
// rounded: a mantissa of at most 2^53 and a power of ten up to 10^22 are
// exact, so one multiplication or one division rounds once, and a negative
// number is the negated mantissa's (rounding to nearest is symmetric, and
// -0 comes out as strtod gives it), so the sign goes on the mantissa, where
// negating is exact. A power beyond 10^22 leaves the number to
// scan_short_number (false).
inline bool scaled_value(std::uint64_t mantissa, unsigned fraction_digits, int exponent,
                         bool negative, double& value)
{
    const int power = exponent - static_cast<int>(fraction_digits);
    if (power < -22 || power > 22)
        return false;
    const double m = static_cast<double>(mantissa);
    const double signed_mantissa = negative ? -m : m;
    // The branch follows the data: a column of probabilities is all
    // divisions.
    value = power <= 0 ? signed_mantissa / exact_powers_of_ten[-power]
                       : signed_mantissa * exact_powers_of_ten[power];
    return true;
}

// The value of a plain decimal (no sign, no exponent) of `length` bytes at
// first, its point at index `point` (point == length when it has none).
inline bool plain_decimal_value(const char* first, unsigned length, unsigned point,
                                double& value)
{
    std::uint64_t mantissa = 0;
    unsigned fraction_digits = 0;
    if (!mantissa_digits(first, length, point, mantissa, fraction_digits))
        return false;
    // Both exact, one rounding (a division by 1 changes nothing).
    value = static_cast<double>(mantissa) / exact_powers_of_ten[fraction_digits];
    return true;
}
