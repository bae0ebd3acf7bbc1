// Decimal numbers as rcrd files write them, checked and converted strictly:
// what the formatted extraction of a double accepts from well-formed input,
// and only that. The syntax, and the check and conversion of any token.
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
