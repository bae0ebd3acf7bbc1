#include "vpscan/model/reduced-problem.h"

#include "vpscan/model/circular.h"
#include "vpscan/model/h-function.h"
#include "vpscan/model/reduced-problem-inl.h"

#include <array>
#include <cmath>
#include <type_traits>

namespace model {

namespace {
using ld = long double;

// Multiples of 2^-53 in [0, 1]: v and 1 - v both doubles.
double on_fine_grid(ld v)
{
    constexpr ld scale = 9007199254740992.0L;  // 2^53
    const ld clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<double>(std::nearbyint(clamped * scale) / scale);
}

// The reduced problem's operations in long double, the refinement's.
struct extended_tp {
    using number_tp = ld;
    static ld square(ld v) { return v * v; }
    static ld twice(ld v) { return 2 * v; }
    static ld times_four(ld v) { return 4 * v; }
    static ld half(ld v) { return v / 2; }
    static ld third_of(ld v) { return v / 3; }
    static ld one_third_like(ld) { return 1.0L / 3; }
    static ld square_root(ld v) { return sqrtl(v); }
    static ld cos_squared(const sin_cos_tp&, ld z) { return 1 - z; }
    // The sum starts at 0 and adds, as every other component's does.
    static void start(ld& sum, ld term) { sum += term; }
    // Where B = C = 0 the gamma part vanishes for every gamma, and R's
    // gradient is taken as 0 there.
    static auto R_derivative(ld B, ld C, ld R)
    {
        return [=](ld dB, ld dC) { return R > 0 ? (B * dB + C * dC) / R : 0; };
    }
    static void P_and_T(const branch_point_tp<ld>& p, branch_shares_tp<ld>& s, std::true_type);
};

void extended_tp::P_and_T(const branch_point_tp<ld>& p, branch_shares_tp<ld>& s, std::true_type)
{
    const P_with_gradient_tp P = P_with_gradient(p.x, p.y, p.z);
    s.P = P.P, s.P_dx = P.dx, s.P_dy = P.dy, s.P_dz = P.dz;
    const ld sigma = p.x2 + p.y2;
    // T = t^2 / (2 sigma), t = z x^2 + (1 - z) y^2 <= sigma: T and its gradient
    // vanish with sigma.
    if (sigma > 0) {
        const ld t = p.z * p.x2 + p.one_minus_z * p.y2;
        const ld t_sigma = t / sigma;
        s.T = t * t_sigma / 2;
        const ld half_t2_sigma2 = t_sigma * t_sigma / 2;
        s.T_dx = t_sigma * (2 * p.z * p.x) - half_t2_sigma2 * (2 * p.x);
        s.T_dy = t_sigma * (2 * p.one_minus_z * p.y) - half_t2_sigma2 * (2 * p.y);
        s.T_dz = t_sigma * (p.x2 - p.y2);
    }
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
    const std::array<sin_cos_tp, 4> angles = {sin_cos_of(u[0]), sin_cos_of(u[1]), sin_cos_of(u[2]),
                                              sin_cos_of(u[3])};
    const reduced_values_tp<ld> v = reduced_values<extended_tp, true>(angles);
    reduced_point_tp out{};
    out.s = v.s;
    out.vp = v.vp;
    out.ds = v.ds;
    out.dvp = v.dvp;
    // Where B = C = 0 the gamma part vanishes for every gamma: 1/2 is as good
    // as any.
    out.gamma = v.R > 0 ? (1 + v.B / v.R) / 2 : 0.5L;
    return out;
}

angles_tp angles_of(family_tp family, const configuration_tp& c)
{
    const double beta_1 = family == family_tp::crossed ? 1 - c.beta[1] : c.beta[1];
    const auto angle_of_amplitude = [](double v) {
        return static_cast<double>(angle_of_sine(std::fmin(1.0, std::fmax(0.0, v))));
    };
    const auto angle_of_beta = [&](double v) { return angle_of_amplitude(std::sqrt(std::fmax(0.0, v))); };
    return {angle_of_amplitude(c.a[0]), angle_of_amplitude(c.b[0]), angle_of_beta(c.beta[0]),
            angle_of_beta(beta_1)};
}

configuration_tp configuration_at(family_tp family, const angles_tp& u)
{
    const reduced_point_tp point = reduced_at(u);
    const double a_0 = static_cast<double>(sin_cos_of(u[0]).sin);
    const double b_0 = static_cast<double>(sin_cos_of(u[1]).sin);
    const ld sin_0 = sin_cos_of(u[2]).sin, sin_1 = sin_cos_of(u[3]).sin;
    const double beta_0 = on_fine_grid(sin_0 * sin_0);
    double beta_1 = on_fine_grid(sin_1 * sin_1);
    if (family == family_tp::crossed)
        beta_1 = 1 - beta_1;  // exact: a multiple of 2^-53 in [0, 1]
    return member_of(family, a_0, b_0, beta_0, beta_1, on_fine_grid(point.gamma));
}

}  // namespace model
