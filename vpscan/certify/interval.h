// Intervals of doubles with outward rounding: every operation rounds to
// nearest (the default mode, never changed) and then moves each end one
// double outward. Rounding to nearest is off by at most half a unit in the
// last place, so the exact result of the operation on any points of the
// operands lies inside. No rounding mode is switched, so nothing here
// depends on the state of the floating-point unit, and the compiler may not
// contract (the build has -ffp-contract=off).
#pragma once

#include "vpscan/next-double.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace certify {

// The neighbouring doubles (vpscan/next-double.h), by their certify:: names too.
using ::next_down;
using ::next_up;

struct interval_tp {
    double lo, hi;

    static interval_tp point(double v) { return {v, v}; }
    double width() const { return hi - lo; }
    double mid() const { return lo + (hi - lo) / 2; }
    bool contains(double v) const { return lo <= v && v <= hi; }
};

// A rounded-to-nearest pair of ends, each moved one double outward.
inline interval_tp outward(double lo, double hi) { return {next_down(lo), next_up(hi)}; }

inline interval_tp operator+(interval_tp a, interval_tp b) { return outward(a.lo + b.lo, a.hi + b.hi); }
inline interval_tp operator-(interval_tp a, interval_tp b) { return outward(a.lo - b.hi, a.hi - b.lo); }
inline interval_tp operator-(interval_tp a) { return {-a.hi, -a.lo}; }  // exact

inline interval_tp operator*(interval_tp a, interval_tp b)
{
    if (a.lo >= 0 && b.lo >= 0)
        return outward(a.lo * b.lo, a.hi * b.hi);
    const double p[4] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
    return outward(std::min({p[0], p[1], p[2], p[3]}), std::max({p[0], p[1], p[2], p[3]}));
}

// Multiplication by a power of two: exact unless the product is subnormal,
// where one double outward covers the rounding.
inline interval_tp times_power_of_two(interval_tp a, double two_to_k)
{
    interval_tp r = two_to_k >= 0 ? interval_tp{a.lo * two_to_k, a.hi * two_to_k}
                                  : interval_tp{a.hi * two_to_k, a.lo * two_to_k};
    constexpr double smallest_normal = std::numeric_limits<double>::min();
    if (std::fabs(r.lo) < smallest_normal)
        r.lo = next_down(r.lo);
    if (std::fabs(r.hi) < smallest_normal)
        r.hi = next_up(r.hi);
    return r;
}

// a / b for b not containing 0; the whole line otherwise.
inline interval_tp operator/(interval_tp a, interval_tp b)
{
    if (b.lo <= 0 && b.hi >= 0)
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    const double q[4] = {a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi};
    return outward(std::min({q[0], q[1], q[2], q[3]}), std::max({q[0], q[1], q[2], q[3]}));
}

// x^2, tighter than x * x where x holds 0.
inline interval_tp square(interval_tp a)
{
    const double lo = a.lo >= 0 ? a.lo : (a.hi <= 0 ? -a.hi : 0);
    const double hi = std::max(-a.lo, a.hi);
    return {lo == 0 ? 0 : next_down(lo * lo), next_up(hi * hi)};
}

// The square root of the non-negative part (IEEE square root is correctly
// rounded, so one double outward suffices too).
inline interval_tp square_root(interval_tp a)
{
    const double lo = a.lo > 0 ? next_down(std::sqrt(a.lo)) : 0;
    return {std::max(0.0, lo), next_up(std::sqrt(std::max(0.0, a.hi)))};
}

// The common part of two enclosures of the same value. They always meet;
// should they not (an enclosure that is wrong), the union is returned, which
// holds whatever the other one holds.
inline interval_tp intersect(interval_tp a, interval_tp b)
{
    const interval_tp common{std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
    if (common.lo <= common.hi)
        return common;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

// The largest magnitude.
inline double magnitude(interval_tp a) { return std::max(-a.lo, a.hi); }

}  // namespace certify
