// Decimal numbers as rcrd files write them, checked and converted strictly:
// what the formatted extraction of a double accepts from well-formed input,
// and only that.
#pragma once

#include <algorithm>
#include <cstdint>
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
