#include "rcrdtable/read/number-syntax.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct syntax_tp {
    bool valid = false;
    // Could the value exceed the largest double? Decided without converting:
    // a value below 10^(digits before the point, leading zeros aside, plus the
    // exponent) cannot once that is at most 308.
    bool may_overflow = false;
};

syntax_tp scan_syntax(const char* p, const char* last)
{
    syntax_tp r;
    if (p < last && (*p == '+' || *p == '-'))
        ++p;
    long long integer_digits = 0, significant_integer_digits = 0, fraction_digits = 0;
    bool nonzero = false;
    for (; p < last && is_digit(*p); ++p) {
        ++integer_digits;
        if (*p != '0' || nonzero) {
            nonzero = true;
            ++significant_integer_digits;
        }
    }
    if (p < last && *p == '.') {
        for (++p; p < last && is_digit(*p); ++p) {
            ++fraction_digits;
            nonzero = nonzero || *p != '0';
        }
    }
    if (integer_digits + fraction_digits == 0)
        return r;
    long long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < last && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        const char* digits = p;
        for (; p < last && is_digit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000LL);  // saturates
        if (p == digits)
            return r;
        if (negative)
            exponent = -exponent;
    }
    r.valid = p == last;
    r.may_overflow = nonzero && significant_integer_digits + exponent > 308;
    return r;
}

// The token tier for the rare number whose range the scan cannot settle, or
// that from_chars reports out of range: strtod tells overflow (an error)
// from underflow (zero or a subnormal, as the extraction gives it).
number_status_tp convert_with_strtod(const char* first, const char* last, double& value)
{
    const std::string text(first, last);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return number_status_tp::not_a_number;
    if (errno == ERANGE && std::isinf(v))
        return number_status_tp::out_of_range;
    value = v;
    return number_status_tp::valid;
}

}  // namespace

number_status_tp check_number(const char* first, const char* last)
{
    const syntax_tp s = scan_syntax(first, last);
    if (!s.valid)
        return number_status_tp::not_a_number;
    if (!s.may_overflow)
        return number_status_tp::valid;
    double ignored;
    return convert_with_strtod(first, last, ignored);
}

number_status_tp convert_number(const char* first, const char* last, double& value)
{
    const syntax_tp s = scan_syntax(first, last);
    if (!s.valid)
        return number_status_tp::not_a_number;
    // from_chars takes no plus sign; the syntax is already known to be good.
    const char* digits = first < last && *first == '+' ? first + 1 : first;
    const std::from_chars_result r = std::from_chars(digits, last, value);
    if (r.ec == std::errc{} && r.ptr == last)
        return number_status_tp::valid;
    return convert_with_strtod(first, last, value);
}

std::string quoted_token(const char* first, const char* last)
{
    constexpr std::ptrdiff_t shown = 40;
    std::string q = "\"";
    for (const char* p = first; p < last && p - first < shown; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            q.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            q.append(escaped);
        }
    }
    q.push_back('"');
    if (last - first > shown)
        q.append(" (cut, " + std::to_string(last - first) + " characters)");
    return q;
}
