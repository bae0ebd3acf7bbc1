// The reduced problem's formulas (reduced-problem.h gives the derivation)
// written once, as a template over the number type: included and
// instantiated by model/reduced-problem.cpp in long double, for the
// refinement, and by certify/enclosures.cpp in intervals, for the
// certificates.
//
// The number type comes with its operations, a struct O with
//   number_tp                          the type N;
//   square, twice, times_four, half    x^2, 2x, 4x, x / 2;
//   third_of, one_third_like           x / 3 and the constant 1/3;
//   square_root                        of a value >= 0;
//   cos_squared(phi, z)                1 - z = cos^2 phi for z = sin^2 phi;
//   P_and_T(point, shares, gradient)   P_m and T_m with their partial
//                                      derivatives (in intervals tightened
//                                      by monotony and a priori ranges);
//   R_derivative(B, C, R)              a callable (dB, dC) -> dR, R's
//                                      derivative from those of B and C;
//   start(sum, term)                   the first term of a gradient's
//                                      component, in place of sum + term.
// Each long double operation below is the refinement's, in its order:
// where a factor 2 or 4 is applied to a product rather than to its first
// factor the result is the same, a power of two commuting with a rounding
// in long double's range.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

namespace model {

// What a branch's shares read: its amplitudes x, y and their squares,
// z = sin^2 phi_m, 1 - z and r = sin phi_m cos phi_m.
template <typename N>
struct branch_point_tp {
    N x, y, x2, y2, z, one_minus_z, r;
};

// One branch's P, T, A, B and C and their partial derivatives in (x, y, z)
// and, for C, in r.
template <typename N>
struct branch_shares_tp {
    N P, P_dx, P_dy, P_dz;
    N T, T_dx, T_dy, T_dz;
    N A, A_dx, A_dy, A_dz;
    N B, B_dx, B_dy, B_dz;
    N C, C_dx, C_dy, C_dr;
};

// s* and vp (and their gradients in u, with_gradient), and the B and R
// that give the gamma of s*.
template <typename N>
struct reduced_values_tp {
    N s, vp;
    std::array<N, 4> ds, dvp;
    N B, R;
};

// A = sum_m 2 y^2 (1 - z) + z x^2, B = sum_m z x^2 - y^2 (1 - z),
// C = sum_m 2 x y r: one branch's shares, with P_m and T_m from O.
template <typename O, bool with_gradient>
branch_shares_tp<typename O::number_tp> branch_shares(const branch_point_tp<typename O::number_tp>& p)
{
    branch_shares_tp<typename O::number_tp> b{};
    O::P_and_T(p, b, std::bool_constant<with_gradient>{});
    b.A = O::twice(p.y2 * p.one_minus_z) + p.z * p.x2;
    b.B = p.z * p.x2 - p.y2 * p.one_minus_z;
    b.C = O::twice(p.x * p.y * p.r);
    if constexpr (with_gradient) {
        b.A_dx = O::twice(p.z * p.x);
        b.A_dy = O::times_four(p.y * p.one_minus_z);
        b.A_dz = p.x2 - O::twice(p.y2);
        b.B_dx = O::twice(p.z * p.x);
        b.B_dy = -O::twice(p.y * p.one_minus_z);
        b.B_dz = p.x2 + p.y2;
        b.C_dx = O::twice(p.y * p.r);
        b.C_dy = O::twice(p.x * p.r);
        b.C_dr = O::twice(p.x * p.y);
    }
    return b;
}

// s* = 1/3 + P_0 + P_1 - (A + (B + R) / 2) / 3, R = sqrt(B^2 + C^2), and
// vp = P_0 + P_1 - T_0 - T_1, from sin and cos of the four angles
// (theta_a, theta_b, phi_0, phi_1): a_0 = sin theta_a, a_1 = cos theta_a,
// b_0 = sin theta_b, b_1 = cos theta_b, beta_m = sin^2 phi_m. The gradients
// by the chain rule.
template <typename O, bool with_gradient, typename sin_cos_t>
reduced_values_tp<typename O::number_tp> reduced_values(const std::array<sin_cos_t, 4>& angles)
{
    using N = typename O::number_tp;
    const sin_cos_t& a = angles[0];
    const sin_cos_t& b = angles[1];
    // Branch m: (x, y) and their derivatives in theta_a, theta_b.
    const N x[2] = {a.sin, a.cos}, y[2] = {b.sin, b.cos};
    const N dx[2] = {a.cos, -a.sin}, dy[2] = {b.cos, -b.sin};
    N P{}, T{}, A{}, B{}, C{};
    std::array<N, 4> dP{}, dT{}, dA{}, dB{}, dC{};
    for (std::size_t m = 0; m < 2; ++m) {
        const sin_cos_t& phi = angles[2 + m];
        const N z = O::square(phi.sin);
        const N r = phi.sin * phi.cos;
        const branch_point_tp<N> point{x[m], y[m], O::square(x[m]), O::square(y[m]), z, O::cos_squared(phi, z), r};
        const branch_shares_tp<N> p = branch_shares<O, with_gradient>(point);
        P = P + p.P, T = T + p.T, A = A + p.A, B = B + p.B, C = C + p.C;
        if constexpr (with_gradient) {
            const std::size_t j = 2 + m;
            const N dz = O::twice(phi.sin * phi.cos);                        // d z / d phi
            const N dr = O::square(phi.cos) - O::square(phi.sin);           // d r / d phi
            dP[0] = dP[0] + p.P_dx * dx[m], dP[1] = dP[1] + p.P_dy * dy[m], O::start(dP[j], p.P_dz * dz);
            dT[0] = dT[0] + p.T_dx * dx[m], dT[1] = dT[1] + p.T_dy * dy[m], O::start(dT[j], p.T_dz * dz);
            dA[0] = dA[0] + p.A_dx * dx[m], dA[1] = dA[1] + p.A_dy * dy[m], O::start(dA[j], p.A_dz * dz);
            dB[0] = dB[0] + p.B_dx * dx[m], dB[1] = dB[1] + p.B_dy * dy[m], O::start(dB[j], p.B_dz * dz);
            dC[0] = dC[0] + p.C_dx * dx[m], dC[1] = dC[1] + p.C_dy * dy[m], O::start(dC[j], p.C_dr * dr);
        }
    }
    reduced_values_tp<N> out{};
    out.B = B;
    out.R = O::square_root(O::square(B) + O::square(C));
    out.s = O::one_third_like(P) + P - O::third_of(A + O::half(B + out.R));
    out.vp = P - T;
    if constexpr (with_gradient) {
        const auto R_derivative = O::R_derivative(B, C, out.R);
        for (std::size_t j = 0; j < 4; ++j) {
            const N dR = R_derivative(dB[j], dC[j]);
            out.ds[j] = dP[j] - O::third_of(dA[j] + O::half(dB[j] + dR));
            out.dvp[j] = dP[j] - dT[j];
        }
    }
    return out;
}

}  // namespace model
