// The natural logarithm and artanh in extended precision from +, -, *, / and
// exact scalings alone. The library's logl and atanhl on x86-64 are the x87
// instructions fyl2x and fyl2xp1, whose last bit differs between processors
// of different makers; the accurate arithmetic decides its tables by
// comparisons of doubles, so near ties would come out differently on another
// machine. These give the same bits on every x86-64 processor (IEEE basic
// operations on the 64-bit significand are correctly rounded everywhere).
#pragma once

namespace model {

// ln v for a finite v > 0, within 7u of ln v relative (u = 2^-64).
long double log_of(long double v);

// artanh e for 1/2 <= |e| < 1, within 9u relative. (Below 1/2 the accurate
// arithmetic sums its own series and needs no artanh.)
long double artanh_of(long double e);

}  // namespace model
