// The neighbouring doubles, exactly and inline: the screen takes a kept s as
// the next double above it, the intervals move each end one double outward.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// std::nextafter(x, +inf) without the library call: the next double above x
// (x itself for +inf and a NaN; the least subnormal above a zero, -0 above
// the greatest negative subnormal).
inline double next_up(double x)
{
    if (!(x < std::numeric_limits<double>::infinity()))
        return x;
    if (x == 0)
        return std::numeric_limits<double>::denorm_min();
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return std::bit_cast<double>(x > 0 ? bits + 1 : bits - 1);
}

// std::nextafter(x, -inf), by the symmetry of the format.
inline double next_down(double x) { return -next_up(-x); }
