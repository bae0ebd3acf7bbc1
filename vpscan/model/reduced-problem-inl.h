// The reduced problem's formulas (reduced-problem.h gives the derivation)
// written once, as a template over the number type: included and
// instantiated by model/reduced-problem.cpp in long double, for the
// refinement, by certify/enclosures.cpp in intervals, for the certificates,
// and by certify/second-order.cpp in second-order jets, for the Hessians of
// the convex and surface leaves.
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

// P_m and T_m of a branch as the certificates' number types evaluate them
// (intervals; second-order jets take P from here, T from t itself):
//   P = sigma / 6 + d (2 z - 1) / 4 + c sigma h(e),  c = 1 - 6 r^2 = 1 - 6 z (1 - z),
//   T = t^2 / (2 sigma) = sigma q^2 / 2,  q = t / sigma = z x^2 / sigma + (1 - z) y^2 / sigma,
// with sigma = x^2 + y^2, d = x^2 - y^2, e = d / sigma, x^2 / sigma = (1 + e) / 2
// and y^2 / sigma = (1 - e) / 2; q, x^2 / sigma and y^2 / sigma lie in [0, 1].
// Besides the operations above, O gives
//   e_of(x2, y2, d, sigma)             e (in intervals by monotony);
//   h_of(e), h_value(h)                h at e, with what else its type carries
//                                      (h' for the gradients), and h's value;
//   one_plus, one_minus, times_six     1 + x, 1 - x, 6 x;
//   sixth_of, quarter                  x / 6, x / 4;
//   within_unit                        x held to the a priori range [0, 1].
// The parts stay for the gradients of P and T; without with_T, P alone.
template <typename N, typename H>
struct P_and_T_parts_tp {
    N sigma, d, two_z_minus_1, x2_sigma, y2_sigma, c, sigma_h, q;
    H h;
    N P, T;
};

template <typename O, bool with_T = true, typename N>
auto P_and_T_parts(const branch_point_tp<N>& p)
{
    const N sigma = p.x2 + p.y2, d = p.x2 - p.y2;
    const N e = O::e_of(p.x2, p.y2, d, sigma);
    P_and_T_parts_tp<N, decltype(O::h_of(e))> r{sigma, d, p.z - p.one_minus_z, {}, {},  // 2 z - 1 = -cos 2 phi
                                               O::one_minus(O::times_six(O::square(p.r))),
                                               {}, {}, O::h_of(e), {}, {}};
    r.sigma_h = sigma * O::h_value(r.h);
    r.P = O::sixth_of(sigma) + O::quarter(d * r.two_z_minus_1) + r.c * r.sigma_h;
    if constexpr (with_T) {
        r.x2_sigma = O::within_unit(O::half(O::one_plus(e)));
        r.y2_sigma = O::within_unit(O::half(O::one_minus(e)));
        r.q = O::within_unit(p.z * r.x2_sigma + p.one_minus_z * r.y2_sigma);
        r.T = O::half(sigma * O::square(r.q));
    }
    return r;
}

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
template <typename O, bool with_gradient, typename N>
branch_shares_tp<N> branch_shares(const branch_point_tp<N>& p)
{
    branch_shares_tp<N> b{};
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

// A branch's numbers: O::number_tp, or O::branch_number_tp where O has one
// (a branch depends on three of the four angles, theta_a, theta_b and its
// phi_m, and second-order jets in three variables cost less than in four);
// O::to_sum(v, m) then turns branch m's v into the sums' number type.
template <typename O>
struct branch_number_of {
    using type = typename O::number_tp;
};
template <typename O>
    requires requires { typename O::branch_number_tp; }
struct branch_number_of<O> {
    using type = typename O::branch_number_tp;
};

template <typename O, typename N>
decltype(auto) to_sum(const N& v, std::size_t m)
{
    if constexpr (std::is_same_v<N, typename O::number_tp>)
        return (v);
    else
        return O::to_sum(v, m);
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
    using NB = typename branch_number_of<O>::type;
    const sin_cos_t& a = angles[0];
    const sin_cos_t& b = angles[1];
    // Branch m: (x, y) and their derivatives in theta_a, theta_b.
    const NB x[2] = {a.sin, a.cos}, y[2] = {b.sin, b.cos};
    const auto dx = [&](std::size_t m) { return m == 0 ? a.cos : -a.sin; };
    const auto dy = [&](std::size_t m) { return m == 0 ? b.cos : -b.sin; };
    N P{}, T{}, A{}, B{}, C{};
    std::array<N, 4> dP{}, dT{}, dA{}, dB{}, dC{};
    for (std::size_t m = 0; m < 2; ++m) {
        const sin_cos_t& phi = angles[2 + m];
        const NB z = O::square(phi.sin);
        const NB r = phi.sin * phi.cos;
        const branch_point_tp<NB> point{x[m], y[m], O::square(x[m]), O::square(y[m]), z, O::cos_squared(phi, z), r};
        const branch_shares_tp<NB> p = branch_shares<O, with_gradient>(point);
        P = P + to_sum<O>(p.P, m), T = T + to_sum<O>(p.T, m), A = A + to_sum<O>(p.A, m);
        B = B + to_sum<O>(p.B, m), C = C + to_sum<O>(p.C, m);
        if constexpr (with_gradient) {
            const std::size_t j = 2 + m;
            const N dz = O::twice(phi.sin * phi.cos);                        // d z / d phi
            const N dr = O::square(phi.cos) - O::square(phi.sin);           // d r / d phi
            dP[0] = dP[0] + p.P_dx * dx(m), dP[1] = dP[1] + p.P_dy * dy(m), O::start(dP[j], p.P_dz * dz);
            dT[0] = dT[0] + p.T_dx * dx(m), dT[1] = dT[1] + p.T_dy * dy(m), O::start(dT[j], p.T_dz * dz);
            dA[0] = dA[0] + p.A_dx * dx(m), dA[1] = dA[1] + p.A_dy * dy(m), O::start(dA[j], p.A_dz * dz);
            dB[0] = dB[0] + p.B_dx * dx(m), dB[1] = dB[1] + p.B_dy * dy(m), O::start(dB[j], p.B_dz * dz);
            dC[0] = dC[0] + p.C_dx * dx(m), dC[1] = dC[1] + p.C_dy * dy(m), O::start(dC[j], p.C_dr * dr);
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
