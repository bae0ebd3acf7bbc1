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

namespace model {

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
angles_tp angles_of(family_tp family, const configuration_tp& c);

// The configuration of the family at u, gamma = gamma*: the amplitudes are
// sin theta (branch 1 by complement_root, its argument extended), the betas
// and gamma rounded to multiples of 2^-53 so that 1 - beta_1 and 1 - gamma
// are exact and the crossed family's relations hold at the doubles.
configuration_tp configuration_at(family_tp family, const angles_tp& u);

// The branch term and its partial derivatives in x, y and z (x, y, z in
// [0, 1], not x = y = 0 unless the result is 0 with a zero gradient).
struct P_with_gradient_tp {
    long double P, dx, dy, dz;
};
P_with_gradient_tp P_with_gradient(long double x, long double y, long double z);

}  // namespace model
