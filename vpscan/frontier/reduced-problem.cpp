#include "vpscan/frontier/reduced-problem.h"

#include "vpscan/model/artanh.h"
#include "vpscan/model/circular.h"

#include <array>
#include <cmath>
#include <limits>

namespace frontier {

// 1 / ((2k - 1)(2k + 1)(2k + 3)) for k = 1 ... 26, each rounded once when compiled.
constexpr int h_terms = 26;
constexpr std::array<long double, h_terms> h_coefficients = [] {
    std::array<long double, h_terms> c{};
    for (int k = 1; k <= h_terms; ++k)
        c[k - 1] = 1.0L / ((2.0L * k - 1) * (2.0L * k + 1) * (2.0L * k + 3));
    return c;
}();

h_tp h_of(long double e)
{
    using ld = long double;
    const ld e2 = e * e;
    if (e2 <= 0.25L) {
        ld sum = 0, derivative = 0;
        for (int k = h_terms; k >= 1; --k) {
            const ld coefficient = h_coefficients[k - 1];
            sum = (sum + coefficient) * e2;
            derivative = derivative * e2 + 2 * k * coefficient;
        }
        return {sum, derivative * e};
    }
    const ld one_minus_e2 = 1 - e2;
    if (one_minus_e2 <= 0)
        return {1.0L / 12, e / 4};
    const ld R = model::artanh_of(e) - e - e * e2 / 3;
    const ld h = (e2 + e2 * e2) / 24 + one_minus_e2 * one_minus_e2 * R / (8 * e * e2);
    const ld dh = (e + 2 * e * e2) / 12 + one_minus_e2 * e / 8
                  - one_minus_e2 * (e2 + 3) * R / (8 * e2 * e2);
    return {h, dh};
}

long double h_second_of(long double e)
{
    using ld = long double;
    const ld e2 = e * e;
    if (e2 <= 0.25L) {
        ld sum = 0;
        for (int k = h_terms; k >= 1; --k)
            sum = sum * e2 + 2 * k * (2 * k - 1) * h_coefficients[k - 1];
        return sum;
    }
    if (e2 >= 1)
        return std::numeric_limits<ld>::infinity();
    const ld R = model::artanh_of(e) - e - e * e2 / 3;
    return (3 - e2) * R / (2 * e * e2 * e2) - 1.0L / 6;
}

namespace {
using ld = long double;

// Multiples of 2^-53 in [0, 1]: v and 1 - v both doubles.
double on_fine_grid(ld v)
{
    constexpr ld scale = 9007199254740992.0L;  // 2^53
    const ld clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<double>(std::nearbyint(clamped * scale) / scale);
}

// One branch's share of everything, with derivatives in (x, y, z).
struct branch_parts_tp {
    P_with_gradient_tp P;
    ld T, T_dx, T_dy, T_dz;
    ld A, A_dx, A_dy, A_dz;
    ld B, B_dx, B_dy, B_dz;
    ld C, C_dx, C_dy, C_dr;  // C in x, y and r = sqrt(z (1 - z))
};

branch_parts_tp parts_of(ld x, ld y, ld z, ld r)
{
    branch_parts_tp p{};
    p.P = P_with_gradient(x, y, z);
    const ld x2 = x * x, y2 = y * y, sigma = x2 + y2;
    // T = t^2 / (2 sigma), t = z x^2 + (1 - z) y^2 <= sigma: T and its gradient
    // vanish with sigma.
    if (sigma > 0) {
        const ld t = z * x2 + (1 - z) * y2;
        const ld t_sigma = t / sigma;
        p.T = t * t_sigma / 2;
        const ld half_t2_sigma2 = t_sigma * t_sigma / 2;
        p.T_dx = t_sigma * (2 * z * x) - half_t2_sigma2 * (2 * x);
        p.T_dy = t_sigma * (2 * (1 - z) * y) - half_t2_sigma2 * (2 * y);
        p.T_dz = t_sigma * (x2 - y2);
    }
    p.A = 2 * y2 * (1 - z) + z * x2;
    p.A_dx = 2 * z * x, p.A_dy = 4 * y * (1 - z), p.A_dz = x2 - 2 * y2;
    p.B = z * x2 - y2 * (1 - z);
    p.B_dx = 2 * z * x, p.B_dy = -2 * y * (1 - z), p.B_dz = sigma;
    p.C = 2 * x * y * r;
    p.C_dx = 2 * y * r, p.C_dy = 2 * x * r, p.C_dr = 2 * x * y;
    return p;
}
}  // namespace

P_with_gradient_tp P_with_gradient(ld x, ld y, ld z)
{
    // P = sigma / 6 + d (2 z - 1) / 4 + c sigma h(e), c = 1 - 6 z (1 - z),
    // e = d / sigma, de/dx = 4 x y^2 / sigma^2, de/dy = -4 y x^2 / sigma^2:
    //   dP/dx = x / 3 + x (2 z - 1) / 2 + 2 c x (h + 2 h' y^2 / sigma),
    //   dP/dy = y / 3 - y (2 z - 1) / 2 + 2 c y (h - 2 h' x^2 / sigma),
    //   dP/dz = d / 2 + (12 z - 6) sigma h.
    // No term cancels near x = y; at x = 0 or y = 0 (e = -1 or 1) it is the
    // rule a_zero or b_zero with their derivatives.
    const ld x2 = x * x, y2 = y * y, sigma = x2 + y2;
    if (sigma == 0)
        return {0, 0, 0, 0};
    const ld d = (x - y) * (x + y);
    const h_tp h = h_of(d / sigma);
    const ld c = 1 - 6 * z * (1 - z);
    P_with_gradient_tp g;
    g.P = sigma / 6 + d * (2 * z - 1) / 4 + c * sigma * h.h;
    g.dx = x / 3 + x * (2 * z - 1) / 2 + 2 * c * x * (h.h + 2 * h.dh * y2 / sigma);
    g.dy = y / 3 - y * (2 * z - 1) / 2 + 2 * c * y * (h.h - 2 * h.dh * x2 / sigma);
    g.dz = d / 2 + (12 * z - 6) * sigma * h.h;
    return g;
}

reduced_point_tp reduced_at(const angles_tp& u)
{
    const model::sin_cos_tp angle_a = model::sin_cos_of(u[0]), angle_b = model::sin_cos_of(u[1]);
    const ld sin_a = angle_a.sin, cos_a = angle_a.cos;
    const ld sin_b = angle_b.sin, cos_b = angle_b.cos;
    // Branch m: (x, y) and their derivatives in theta_a, theta_b.
    const ld x[2] = {sin_a, cos_a}, y[2] = {sin_b, cos_b};
    const ld dx[2] = {cos_a, -sin_a}, dy[2] = {cos_b, -sin_b};
    reduced_point_tp out{};
    ld A = 0, B = 0, C = 0;
    std::array<ld, 4> dA{}, dB{}, dC{};
    ld P_sum = 0;
    std::array<ld, 4> dP{}, dT{};
    ld T_sum = 0;
    for (int m = 0; m < 2; ++m) {
        const model::sin_cos_tp phi_m = model::sin_cos_of(u[2 + m]);
        const ld sin_phi = phi_m.sin, cos_phi = phi_m.cos;
        const ld z = sin_phi * sin_phi, r = sin_phi * cos_phi;
        const ld dz = 2 * sin_phi * cos_phi, dr = cos_phi * cos_phi - sin_phi * sin_phi;
        const branch_parts_tp p = parts_of(x[m], y[m], z, r);
        const std::size_t phi = static_cast<std::size_t>(2 + m);
        P_sum += p.P.P, T_sum += p.T;
        dP[0] += p.P.dx * dx[m], dP[1] += p.P.dy * dy[m], dP[phi] += p.P.dz * dz;
        dT[0] += p.T_dx * dx[m], dT[1] += p.T_dy * dy[m], dT[phi] += p.T_dz * dz;
        A += p.A, B += p.B, C += p.C;
        dA[0] += p.A_dx * dx[m], dA[1] += p.A_dy * dy[m], dA[phi] += p.A_dz * dz;
        dB[0] += p.B_dx * dx[m], dB[1] += p.B_dy * dy[m], dB[phi] += p.B_dz * dz;
        dC[0] += p.C_dx * dx[m], dC[1] += p.C_dy * dy[m], dC[phi] += p.C_dr * dr;
    }
    const ld R = sqrtl(B * B + C * C);
    out.s = 1.0L / 3 + P_sum - (A + (B + R) / 2) / 3;
    out.vp = P_sum - T_sum;
    // Where B = C = 0 the gamma part vanishes for every gamma: 1/2 is as good
    // as any, and R's gradient is taken as 0 there.
    out.gamma = R > 0 ? (1 + B / R) / 2 : 0.5L;
    for (std::size_t j = 0; j < 4; ++j) {
        const ld dR = R > 0 ? (B * dB[j] + C * dC[j]) / R : 0;
        out.ds[j] = dP[j] - (dA[j] + (dB[j] + dR) / 2) / 3;
        out.dvp[j] = dP[j] - dT[j];
    }
    return out;
}

angles_tp angles_of(model::family_tp family, const model::configuration_tp& c)
{
    const double beta_1 = family == model::family_tp::crossed ? 1 - c.beta[1] : c.beta[1];
    const auto angle_of_amplitude = [](double v) {
        return static_cast<double>(model::angle_of_sine(std::fmin(1.0, std::fmax(0.0, v))));
    };
    const auto angle_of_beta = [&](double v) { return angle_of_amplitude(std::sqrt(std::fmax(0.0, v))); };
    return {angle_of_amplitude(c.a[0]), angle_of_amplitude(c.b[0]), angle_of_beta(c.beta[0]),
            angle_of_beta(beta_1)};
}

model::configuration_tp configuration_at(model::family_tp family, const angles_tp& u)
{
    const reduced_point_tp point = reduced_at(u);
    const double a_0 = static_cast<double>(model::sin_cos_of(u[0]).sin);
    const double b_0 = static_cast<double>(model::sin_cos_of(u[1]).sin);
    const ld sin_0 = model::sin_cos_of(u[2]).sin, sin_1 = model::sin_cos_of(u[3]).sin;
    const double beta_0 = on_fine_grid(sin_0 * sin_0);
    double beta_1 = on_fine_grid(sin_1 * sin_1);
    if (family == model::family_tp::crossed)
        beta_1 = 1 - beta_1;  // exact: a multiple of 2^-53 in [0, 1]
    return model::member_of(family, a_0, b_0, beta_0, beta_1, on_fine_grid(point.gamma));
}

}  // namespace frontier
