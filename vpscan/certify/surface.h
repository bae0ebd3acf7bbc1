// Near the surface theta_a = theta_b, phi_0 = phi_1, where s* vanishes
// (every point of it has vp = 1/12): a box on which s* >= 0 is proven by
// Taylor's formula across the surface.
//
// With p = theta_a - theta_b, q = phi_0 - phi_1 and the surface coordinates
// t = (theta_a + theta_b, phi_0 + phi_1) kept, the segment from a point u to
// its projection u' = ((theta_a + theta_b)/2, same, (phi_0 + phi_1)/2, same)
// on the surface has f(tau) = s*(u' + tau (u - u')) with
//   f(0) = 0: on the surface a_m = b_m (x = y in each branch), P_m = x^2/3,
//     and at gamma = beta, Q_m = 2 x^2, so s = 2/3 - (Q_0 + Q_1)/3 = 0; no
//     gamma gives less (Q_m = x^2 (3/2 + cos(2 phi_m - 2 psi)/2) <= 2 x^2);
//   f'(0) = 0: s* = s at gamma* (= beta there, the unique maximiser of Q), so
//     its gradient is s's at fixed gamma; across the surface, at x = y,
//     d/dp: P gives sin cos (2z - 1) from branch 0 and its negative from
//     branch 1 (z_0 = z_1), Q gives 2 x cos theta (3z + w - 2) and its
//     negative likewise; d/dq: dP/dz = d/2 + (12z - 6) sigma h(0) = 0 and
//     dQ_m/dz = x^2 (2w - 1 + (1 - 2z) sqrt(w(1 - w)) / sqrt(z(1 - z))) = 0
//     at w = z;
//   f''(tau) = (u - u')^T H(s*) (u - u') = (p^2 D_pp + 2 p q D_pq + q^2 D_qq)/4,
//     D_pp = H_aa - 2 H_ab + H_bb, D_qq = H_00 - 2 H_01 + H_11,
//     D_pq = H_a0 - H_a1 - H_b0 + H_b1,
// so f(1) = s*(u) >= 0 wherever that 2 x 2 form is positive semi-definite
// along the segment. The segment lies in the hull of the box and its
// projection, a box; the test encloses s*'s Hessian over that hull
// (second-order.h; finite only where s* is twice differentiable) and asks
// lo(D_pp) > 0 and lo(D_pp D_qq - D_pq^2) > 0.
#pragma once

#include "vpscan/certify/enclosures.h"

namespace certify {

// The hull of the box and its projection on the surface.
box_tp surface_hull(const box_tp& box);

// Whether s* >= 0 on the box by the argument above.
bool nonnegative_across_surface(const box_tp& box);

}  // namespace certify
