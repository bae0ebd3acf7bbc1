// A number of the common short form, scanned where it stands in a buffer:
// the buffer tier's fast case.
#pragma once

#include "rcrdtable/read/digit-words.h"
#include "rcrdtable/read/number-syntax.h"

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
