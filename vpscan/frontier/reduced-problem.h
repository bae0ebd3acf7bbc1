// The least s over gamma in closed form, as a smooth function of four angles,
// with its gradient and that of vp: what the optimiser works on.
//
// In the equal-gamma family (gamma_0 = gamma_1 = gamma) vp does not depend on
// gamma, and Q_0 + Q_1 = A + B gamma + C sqrt(gamma (1 - gamma)) with
//   A = sum_m 2 y^2 (1 - z) + z x^2,  B = sum_m z x^2 - y^2 (1 - z),
//   C = sum_m 2 x y sqrt(z (1 - z)) >= 0.
// With gamma = sin^2 psi the gamma part is B / 2 + (C sin 2 psi - B cos 2 psi) / 2,
// whose largest value is (B + R) / 2, R = sqrt(B^2 + C^2), at
// gamma* = (1 + B / R) / 2. So the least s over gamma is
//   s* = 1/3 + P_0 + P_1 - (A + (B + R) / 2) / 3.
// The crossed family is the equal-gamma one under beta_1 -> 1 - beta_1 (P, T
// and Q do not change under x <-> y, z -> 1 - z, w -> 1 - w), so this covers
// both. Angles take the square roots' singular derivatives away:
//   a_0 = sin theta_a, a_1 = cos theta_a, b_0 = sin theta_b, b_1 = cos theta_b,
//   beta_m = sin^2 phi_m,  u = (theta_a, theta_b, phi_0, phi_1) in [0, pi/2]^4.
#pragma once

#include "vpscan/model/families.h"

#include <array>

namespace frontier {

using angles_tp = std::array<double, 4>;
inline constexpr double right_angle = 1.5707963267948966;  // pi / 2, rounded down

struct reduced_point_tp {
    long double s, vp;                 // s* and vp
    std::array<long double, 4> ds, dvp;  // their gradients in u
    long double gamma;                 // the gamma that gives s*
};

// Everything in extended precision from the rounded angles; good to a few
// units of 2^-64 away from the corner, which is what the optimiser needs (its
// result is judged by figures_of at the doubles it writes).
reduced_point_tp reduced_at(const angles_tp& u);

// The angles of an equal-gamma or crossed configuration (its branch-0
// amplitudes and betas; crossed: beta_1 -> 1 - beta_1).
angles_tp angles_of(model::family_tp family, const model::configuration_tp& c);

// The configuration of the family at u, gamma = gamma*: the amplitudes are
// sin theta (branch 1 by model::complement_root, its argument extended), the betas
// and gamma rounded to multiples of 2^-53 so that 1 - beta_1 and 1 - gamma
// are exact and the crossed family's relations hold at the doubles.
model::configuration_tp configuration_at(model::family_tp family, const angles_tp& u);

// h(e) = sum over k >= 1 of e^(2k) / ((2k - 1)(2k + 1)(2k + 3)) and h'(e) for
// |e| <= 1, as in accurate-figures.cpp: the series for e^2 <= 1/4 (26 terms,
// tail below 2^-70), else the closed form
//   h = (e^2 + e^4) / 24 + (1 - e^2)^2 R / (8 e^3),  R = artanh e - e - e^3 / 3,
//   h' = (e + 2 e^3) / 12 + (1 - e^2) e / 8 - (1 - e^2)(e^2 + 3) R / (8 e^4),
// using R' = e^4 / (1 - e^2); at e^2 = 1, h = 1/12 and h' = e / 4. h is even
// and grows with |e|, h' is odd and grows with e. At an exact e both are
// within 2^-56 of their values (the closed form's worst case is near
// |e| = 1/2, where R loses a few bits to cancellation and h' multiplies it
// by 5; tests/vpscan/certify-enclosures-test.cpp checks it against MPFR).
struct h_tp {
    long double h, dh;
};
h_tp h_of(long double e);

// h''(e) = sum over k >= 1 of 2k e^(2k - 2) / ((2k + 1)(2k + 3)), even, at least
// 2/15 and growing with |e|, infinite at e^2 = 1: the series for e^2 <= 1/4,
// else h'' = (3 - e^2) R / (2 e^5) - 1/6 (R as above), within
// 2^-54 + 2^-60 |h''| (R within 2^-60 near |e| = 1/2 times (3 - e^2) / (2 e^5) <= 44).
long double h_second_of(long double e);

// The branch term and its partial derivatives in x, y and z (x, y, z in
// [0, 1], not x = y = 0 unless the result is 0 with a zero gradient).
struct P_with_gradient_tp {
    long double P, dx, dy, dz;
};
P_with_gradient_tp P_with_gradient(long double x, long double y, long double z);

}  // namespace frontier
