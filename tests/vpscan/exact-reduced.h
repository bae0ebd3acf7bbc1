// The reduced problem in MPFR at 512 bits, written from the formulas as
// they stand (the general rule with its logarithm, T as t^2 / (2 sigma), R
// as a root): the oracle of the frontier's and the certificates' tests.
#pragma once

#include "tests/vpscan/mpfr-number.h"

namespace reduced_oracle {

using mpfr_number::number_tp;

// The branch term by the rules: x = y, x = 0, y = 0, else the general rule
//   N / (2 d^2) + (1 - 6 z (1 - z)) 2 x^4 y^4 ln(x / y) / d^3.
inline number_tp exact_P(const number_tp& x, const number_tp& y, const number_tp& z)
{
    const number_tp x2 = x * x, y2 = y * y, x4 = x2 * x2, y4 = y2 * y2, d = x2 - y2;
    const number_tp one_z = number_tp(1.0) - z;
    if (mpfr_equal_p(x.get(), y.get()))
        return x2 / number_tp(3.0);
    if (mpfr_zero_p(x.get()))
        return y2 * one_z * one_z / number_tp(2.0);
    if (mpfr_zero_p(y.get()))
        return x2 * z * z / number_tp(2.0);
    const number_tp N = x4 * x2 * z * z + y4 * y2 * one_z * one_z
                        + x4 * y2 * z * (number_tp(4.0) - number_tp(7.0) * z)
                        + x2 * y4 * one_z * (number_tp(7.0) * z - number_tp(3.0));
    const number_tp c = number_tp(1.0) - number_tp(6.0) * z * one_z;
    return N / (number_tp(2.0) * d * d)
           + c * number_tp(2.0) * x4 * y4 * mpfr_number::log(x / y) / (d * d * d);
}

struct exact_reduced_tp {
    number_tp s, vp;
};

// s* and vp at the angles u = (theta_a, theta_b, phi_0, phi_1).
inline exact_reduced_tp exact_reduced(const number_tp (&u)[4])
{
    const number_tp x[2] = {mpfr_number::sin(u[0]), mpfr_number::cos(u[0])};
    const number_tp y[2] = {mpfr_number::sin(u[1]), mpfr_number::cos(u[1])};
    number_tp P(0.0), T(0.0), A(0.0), B(0.0), C(0.0);
    for (int m = 0; m < 2; ++m) {
        const number_tp sin_phi = mpfr_number::sin(u[2 + m]);
        const number_tp z = sin_phi * sin_phi;
        const number_tp one_z = number_tp(1.0) - z;
        const number_tp x2 = x[m] * x[m], y2 = y[m] * y[m];
        P = P + exact_P(x[m], y[m], z);
        const number_tp t = z * x2 + one_z * y2;
        if (!mpfr_zero_p((x2 + y2).get()))
            T = T + t * t / (number_tp(2.0) * (x2 + y2));
        A = A + number_tp(2.0) * y2 * one_z + z * x2;
        B = B + z * x2 - y2 * one_z;
        // sqrt(z (1 - z)) = sin phi cos phi on [0, pi/2]; written as the
        // product, the function is smooth across the domain's faces too.
        C = C + number_tp(2.0) * x[m] * y[m] * sin_phi * mpfr_number::cos(u[2 + m]);
    }
    const number_tp R = mpfr_number::sqrt(B * B + C * C);
    return {number_tp(1.0) / number_tp(3.0) + P - (A + (B + R) / number_tp(2.0)) / number_tp(3.0), P - T};
}

}  // namespace reduced_oracle
