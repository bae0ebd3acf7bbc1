// Whether an interval holds MPFR's value, and an interval written exactly:
// what the enclosure tests compare and print.
#pragma once

#include "vpscan/certify/interval.h"

#include "tests/vpscan/mpfr-number.h"

#include <cstdio>
#include <string>

namespace interval_oracle {

inline bool holds(certify::interval_tp range, const mpfr_number::number_tp& exact)
{
    return mpfr_cmp_d(exact.get(), range.lo) >= 0 && mpfr_cmp_d(exact.get(), range.hi) <= 0;
}

inline std::string shown(certify::interval_tp r)
{
    char text[80];
    std::snprintf(text, sizeof text, "[%a, %a]", r.lo, r.hi);
    return text;
}

}  // namespace interval_oracle
