// Small shared helpers: approximate comparison of doubles and the complex
// number types.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// Comparison mode. The underlying type is fixed, so any int value is a valid
// approx_tp; every value but aprx_a compares relatively.
enum approx_tp : int { aprx_r = 0, aprx_a = 1 };

// Default tolerances, one per mode, substituted for a negative eps.
static constexpr double default_eps_r = 1e-05;
static constexpr double default_eps_a = 1e-05;

// True when |x - y| <= eps (aprx_a) or <= eps * min(|x|, |y|) (any other
// comp). The bounds are inclusive; every comparison with a NaN is false, so
// a NaN argument, a NaN eps and two equal infinities all give false. Only an
// eps that compares less than zero takes the default: not -0.0, not NaN.
inline bool approx_eq(double x, double y, approx_tp comp, double eps)
{
    const double d = std::fabs(x - y);
    if (comp == aprx_a) {
        if (eps < 0)
            eps = default_eps_a;
        return d <= eps;
    }
    if (eps < 0)
        eps = default_eps_r;
    // Relative to the smaller magnitude, not the larger or the mean.
    const double bound = eps * std::min(std::fabs(x), std::fabs(y));
    return d <= bound;
}

using complex_double = std::complex<double>;
using complex_double_vect = std::vector<complex_double>;
