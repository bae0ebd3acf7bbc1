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

// The index tier: one number of the common short form, scanned where it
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
            return r;  // a long exponent: left to the buffer and token tiers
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

// ---- Short numbers, found on the byte index ----
// A token of the syntax above with at most two exponent digits: within the
// reader's window of 64 bytes its value is far inside the range of double
// (below 10^64 * 10^99, and underflow is fine).

// Is every token of a window such a number, where it holds only digits,
// points, signs, exponent marks and white space? Bit i of each mask stands
// for byte i of the window; tokens lie wholly within `range`, and the byte
// before bit 0 is white space. Each rule looks at a byte and its
// neighbours, so all tokens are checked at once:
//  - a sign stands at a token's start or right after its exponent mark, and
//    a digit or a point follows it;
//  - an exponent mark follows a digit or a point, and a digit or a sign
//    follows it;
//  - a point has a digit beside it (a lone point, "+." or ".e5" has none),
//    and no second point follows it in the digits after it;
//  - after the mark come a sign and digits only, then the token's end;
//  - at most two exponent digits.
// Together: an optional sign, digits with at most one point and at least
// one digit, an optional exponent of a mark, an optional sign and one or
// two digits. Which bytes may stand where is all that differs from
// scan_short_number.
inline bool are_short_numbers(std::uint64_t white, std::uint64_t point, std::uint64_t sign,
                              std::uint64_t mark, std::uint64_t range)
{
    const std::uint64_t digits = ~(white | point | sign | mark);
    const std::uint64_t starts = ~white & (white << 1 | 1);
    const std::uint64_t after_mark = mark << 1;
    // Each fault is marked on a byte of its token, the range's last included.
    std::uint64_t faults = sign & ~(starts | after_mark);
    // A sign or a mark followed by neither a digit, a point nor a sign: the
    // two rules for what follows them in one. (A sign after a sign breaks
    // the first rule, a point after a mark the exponent's below.)
    faults |= (sign | mark) & ~((digits | point | sign) >> 1);
    faults |= mark & ~((digits | point) << 1);
    faults |= point & ~(digits << 1 | digits >> 1);
    // Adding the bit after each point to the digits carries through the run
    // of digits that follows it and lands on the byte that ends the run: a
    // point there shares its token with the first. (The mark ends the run;
    // a point after it is found by the exponent's rule.)
    faults |= (digits + (point << 1)) & point;
    // The same carry through the exponent's sign and digits lands on the
    // byte after them, which must be white space.
    const std::uint64_t exponent_bytes = digits | sign;
    faults |= (exponent_bytes + after_mark) & ~exponent_bytes & ~white;
    // The exponent's first digit, its second, and a third.
    const std::uint64_t first_exponent_digit = (after_mark & digits) | (after_mark & sign) << 1;
    const std::uint64_t second_exponent_digit = first_exponent_digit << 1 & digits;
    faults |= second_exponent_digit << 1 & digits;
    return (faults & range) == 0;
}

// The form that printf's %g and %e give an exponent, a mark, a sign and two
// digits ("1.5e-05", "1e+06"), checked by fewer rules than
// are_short_numbers takes; it passes a subset of what that passes, every
// fault landing on a byte of its token:
//  - a sign stands at a token's start or right after a mark, and a digit or
//    a point follows it;
//  - a mark follows a digit or a point, and a sign follows it;
//  - the byte after a mark (its sign) is followed by two digits, and those
//    by the token's end (the byte after them is in the token if it is not
//    white space);
//  - the points' rules of are_short_numbers.
// `digits` is the digits' mask, ~(white | point | sign | mark), which the
// reader takes more cheaply from its own masks (the overload below makes it).
inline bool are_printf_form_numbers(std::uint64_t white, std::uint64_t point, std::uint64_t sign,
                                    std::uint64_t mark, std::uint64_t digits, std::uint64_t range)
{
    const std::uint64_t digit_or_point = digits | point;
    const std::uint64_t starts = ~white & (white << 1 | 1);
    const std::uint64_t after_mark = mark << 1;
    std::uint64_t faults = sign & ~(starts | after_mark);
    faults |= sign & ~(digit_or_point >> 1);
    faults |= mark & ~(digit_or_point << 1 & sign >> 1);
    faults |= after_mark & ~(digits >> 1 & digits >> 2);
    faults |= after_mark << 3 & ~white;
    faults |= point & ~(digits << 1 | digits >> 1);
    faults |= (digits + (point << 1)) & point;
    return (faults & range) == 0;
}

inline bool are_printf_form_numbers(std::uint64_t white, std::uint64_t point, std::uint64_t sign,
                                    std::uint64_t mark, std::uint64_t range)
{
    return are_printf_form_numbers(white, point, sign, mark, ~(white | point | sign | mark), range);
}

// The special case without signs and marks, which plain decimals take: a
// token with two points, or a lone point, is the only fault possible.
inline bool are_plain_decimals(std::uint64_t white, std::uint64_t point, std::uint64_t range)
{
    // The carry trick of are_short_numbers.
    const std::uint64_t digits = ~(white | point);
    const std::uint64_t second_points = (digits + (point << 1)) & point;
    const std::uint64_t lone_points = point & (white << 1 | 1) & white >> 1;
    return ((second_points | lone_points) & range) == 0;
}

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

// The value of a short number that scan_short_number found plain (its
// power within 10^-22 to 10^22, its mantissa at most 2^53).
inline double plain_value(const short_number_tp& n)
{
    double value = 0;
    [[maybe_unused]] const bool in_reach =
        scaled_value(n.mantissa_mb, 0, n.exponent_mb, n.negative_mb, value);
    assert(in_reach);
    return value;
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
