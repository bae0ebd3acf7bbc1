// Decimal numbers as rcrd files write them, checked and converted strictly:
// what the formatted extraction of a double accepts from well-formed input,
// and only that.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The digits of the grammar: '0' to '9' and nothing else (no locale).
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Syntax: optional sign (+ or -), digits with an optional point and fraction
// (".5" and "5." included), optional exponent (e or E, optional sign,
// digits). No "inf", "nan" or hexadecimal.
enum class number_status_tp { valid, not_a_number, out_of_range };

// Checks that [first, last) is wholly a number within the range of double
// (underflow to zero or a subnormal is fine) without converting it.
number_status_tp check_number(const char* first, const char* last);

// Checks and converts, correctly rounded, as the extraction would.
number_status_tp convert_number(const char* first, const char* last, double& value);

// The token for a message: quoted, cut to a sane length, with bytes that are
// not printable written as \xNN.
std::string quoted_token(const char* first, const char* last);

// Exact powers of ten in double.
inline constexpr double exact_powers_of_ten[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The fast road: one number of the common short form, scanned where it
// stands in a buffer that ends in a NUL (which no loop below passes). It
// accepts a subset of the syntax above; whatever it does not settle (end_mb
// null, or plain_mb false) goes to check_number or convert_number.
struct short_number_tp {
    const char* end_mb = nullptr;  // just past the number
    std::uint64_t mantissa_mb = 0; // its digits, point left out
    long digits_mb = 0;            // in the mantissa, leading zeros included
    int exponent_mb = 0;           // power of ten to apply to the mantissa
    bool negative_mb = false;
    bool plain_mb = false;         // few enough digits and a small enough exponent
};

// With want_value false only the syntax and the range are settled, which is
// all that the three unconverted numbers of a record need.
template <bool want_value>
inline short_number_tp scan_short_number(const char* p)
{
    short_number_tp r;
    if (*p == '+' || *p == '-')
        r.negative_mb = *p++ == '-';
    const char* digits = p;
    int fraction_digits = 0;
    for (; is_digit(*p); ++p)
        if constexpr (want_value)
            r.mantissa_mb = r.mantissa_mb * 10 + static_cast<unsigned>(*p - '0');
    r.digits_mb = p - digits;
    if (*p == '.') {
        const char* fraction = ++p;
        for (; is_digit(*p); ++p)
            if constexpr (want_value)
                r.mantissa_mb = r.mantissa_mb * 10 + static_cast<unsigned>(*p - '0');
        fraction_digits = static_cast<int>(std::min<long>(p - fraction, 1000));
        r.digits_mb += p - fraction;
    }
    if (r.digits_mb == 0)
        return r;  // no digits: not a number (end stays null)
    int exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        bool negative = false;
        if (*e == '+' || *e == '-')
            negative = *e++ == '-';
        if (!is_digit(*e))
            return r;
        int n = 0;
        for (; is_digit(*e) && n < 4; ++e, ++n)
            exponent = exponent * 10 + (*e - '0');
        if (is_digit(*e))
            return r;  // a long exponent: left to the general road
        exponent = negative ? -exponent : exponent;
        p = e;
    }
    r.end_mb = p;
    r.exponent_mb = exponent - fraction_digits;
    // Up to 19 digits the mantissa is exact in 64 bits; in double up to 2^53.
    // Such a number is far inside the range of double.
    r.plain_mb = r.digits_mb <= 19 && r.exponent_mb >= -22 && r.exponent_mb <= 22;
    if constexpr (want_value)
        r.plain_mb = r.plain_mb && r.mantissa_mb <= (std::uint64_t{1} << 53);
    return r;
}

// Both factors exact, one rounding: the correctly rounded value.
inline double plain_value(const short_number_tp& n)
{
    const double m = static_cast<double>(n.mantissa_mb);
    const double v = n.exponent_mb < 0 ? m / exact_powers_of_ten[-n.exponent_mb]
                                       : m * exact_powers_of_ten[n.exponent_mb];
    return n.negative_mb ? -v : v;
}

// ---- Plain decimals, found on the byte index ----
// A token that holds nothing but digits and at most one point, with at
// least one digit. Without an exponent and with fewer than 64 digits (the
// reader's window) its value is far inside the range of double.

// Is every token of a window a plain decimal, where it holds only digits,
// points and white space? Bit i of each mask stands for byte i of the
// window; tokens lie wholly within `range`, and the byte before bit 0 is
// white space. Two faults are possible: a token with two points, and a
// token that is a lone point.
inline bool are_plain_decimals(std::uint64_t white, std::uint64_t point, std::uint64_t range)
{
    // Adding the bit after each point to the digits carries through the run
    // of digits that follows it and lands on the separator that ends the run:
    // a point there shares its token with the first.
    const std::uint64_t digits = ~(white | point);
    const std::uint64_t run_ends = digits + (point << 1);
    const std::uint64_t second_points = run_ends & point;
    const std::uint64_t lone_points = point & (white << 1 | 1) & white >> 1;
    return ((second_points | lone_points) & range) == 0;
}

// The value of eight digits, byte 0 the most significant, each byte holding
// its digit in its low four bits (an ASCII digit, or a zero byte for a
// leading zero): three multiplications join neighbours into pairs, fours and
// the eight.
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

// At most eight digits in all, the common case by far (six significant
// digits as rcrd files write them, 0.0123456 included): the digits before
// the point and those after it joined in one word, less than one conversion.
inline std::uint64_t joined_digits_value(const char* first, unsigned point,
                                         unsigned fraction_digits)
{
    std::uint64_t integer, fraction;
    std::memcpy(&integer, first, sizeof integer);
    std::memcpy(&fraction, first + point + 1, sizeof fraction);
    // Shifted in two steps: point may be 8, when no fraction digit is left.
    const std::uint64_t joined = (integer & low_bytes[point])
                                 | (fraction & low_bytes[fraction_digits]) << (4 * point)
                                       << (4 * point);
    // At least one digit: a shift of at most 56 moves them up, zero bytes lead.
    return eight_digits_value(joined << (8 * (8 - point - fraction_digits)));
}

// The value of a plain decimal of `length` bytes at first, its point at
// index `point` (point == length when it has none). Reads 8 bytes from
// first and 16 from just after the point. Settles numbers with at most
// eight digits before the point and sixteen in all (the six significant
// digits of 0.000123456 included) whose mantissa is at most 2^53, the value
// correctly rounded as in plain_value; false leaves the number to
// scan_short_number.
inline bool plain_decimal_value(const char* first, unsigned length, unsigned point,
                                double& value)
{
    const unsigned fraction_digits = point < length ? length - point - 1 : 0;
    assert(point + fraction_digits > 0);  // a plain decimal has a digit
    std::uint64_t mantissa = 0;
    if (point + fraction_digits <= 8) {
        mantissa = joined_digits_value(first, point, fraction_digits);
    } else {
        if (point > 8 || point + fraction_digits > 16)
            return false;
        // Below 10^16: no overflow.
        mantissa = digits_value(first, point) * powers_of_ten[fraction_digits]
                   + sixteen_digits_value(first + point + 1, fraction_digits);
        if (mantissa > (std::uint64_t{1} << 53))
            return false;
    }
    // Both exact, one rounding (a division by 1 changes nothing).
    value = static_cast<double>(mantissa) / exact_powers_of_ten[fraction_digits];
    return true;
}
