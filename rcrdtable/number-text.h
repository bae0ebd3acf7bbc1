// Decimal numbers as rcrd files write them, checked and converted strictly:
// what the formatted extraction of a double accepts from well-formed input,
// and only that.
#pragma once

#include <string>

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
