// Sine, cosine and arcsine of the reduced problem's angles in extended
// precision from +, -, *, / and square roots alone: the same bits on every
// x86-64 processor and with every C library (the library's asinl is the x87
// fpatan instruction, its asin picks an FMA variant on some processors, and
// another glibc may round sinl differently). The refinement's starts and the
// doubles it writes follow from these, so the refined table does not depend
// on where it was made.
#pragma once

namespace model {

struct sin_cos_tp {
    long double sin, cos;
};

// sin and cos of an angle in [-pi, pi], within a few 2^-64 absolute.
sin_cos_tp sin_cos_of(long double angle);

// The angle in [0, pi/2] whose sine is v, for v in [0, 1]; within a few 2^-64
// relative.
long double angle_of_sine(long double v);

}  // namespace model
