#include "vpscan/certify/enclosures.h"

#include "vpscan/model/circular.h"
#include "vpscan/frontier/reduced-problem.h"

#include <cmath>

namespace certify {

namespace {

using ld = long double;

constexpr ld sin_cos_margin = 0x1p-60L;
constexpr ld h_margin = 0x1p-54L;
// pi/2 rounded up: the domain's upper end for every angle.
const double half_pi_up = next_up(1.5707963267948966);

// An extended value known within `margin`, as an interval of doubles.
interval_tp around(ld value, ld margin)
{
    return outward(static_cast<double>(value - margin), static_cast<double>(value + margin));
}

interval_tp constant(ld value)  // a constant that double may not hold exactly
{
    return outward(static_cast<double>(value), static_cast<double>(value));
}

const interval_tp one = interval_tp::point(1);
const interval_tp unit_range{-1, 1};
const interval_tp third = constant(1.0L / 3);
const interval_tp sixth = constant(1.0L / 6);

interval_tp half(interval_tp a) { return times_power_of_two(a, 0.5); }
interval_tp twice(interval_tp a) { return times_power_of_two(a, 2); }

// One branch's shares and their partial derivatives in (x, y, z) and, for C,
// in r = sin phi cos phi.
struct branch_tp {
    interval_tp P, P_dx, P_dy, P_dz;
    interval_tp T, T_dx, T_dy, T_dz;
    interval_tp A, A_dx, A_dy, A_dz;
    interval_tp B, B_dx, B_dy, B_dz;
    interval_tp C, C_dx, C_dy, C_dr;
};

// e = (x2 - y2) / (x2 + y2) over x2 and y2 (both >= 0), by monotony.
interval_tp e_range(interval_tp x2, interval_tp y2)
{
    const auto quotient = [](double x2_end, double y2_end) {
        return (interval_tp::point(x2_end) - interval_tp::point(y2_end))
               / (interval_tp::point(x2_end) + interval_tp::point(y2_end));
    };
    const double lo = x2.lo + y2.hi > 0 ? std::max(-1.0, quotient(x2.lo, y2.hi).lo) : -1.0;
    const double hi = x2.hi + y2.lo > 0 ? std::min(1.0, quotient(x2.hi, y2.lo).hi) : 1.0;
    return {lo, hi};
}

template <bool with_gradient>
branch_tp branch_of(interval_tp x, interval_tp y, sin_cos_range_tp phi)
{
    branch_tp b{};
    const interval_tp z = square(phi.sin), one_minus_z = square(phi.cos);
    const interval_tp r = phi.sin * phi.cos;
    const interval_tp two_z_minus_1 = z - one_minus_z;  // -cos 2 phi
    const interval_tp x2 = square(x), y2 = square(y);
    const interval_tp sigma = x2 + y2, d = x2 - y2;
    const interval_tp e = e_range(x2, y2);
    const interval_tp x2_sigma = intersect(half(one + e), {0, 1});  // x^2 / sigma
    const interval_tp y2_sigma = intersect(half(one - e), {0, 1});
    const h_range_tp h = h_range(e);
    const interval_tp c = one - interval_tp::point(6) * square(r);  // 1 - 6 z (1 - z)
    const interval_tp sigma_h = sigma * h.h;
    b.P = sigma * sixth + times_power_of_two(d * two_z_minus_1, 0.25) + c * sigma_h;
    // T = t^2 / (2 sigma) = sigma q^2 / 2 with q = t / sigma in [0, 1].
    const interval_tp q = intersect(z * x2_sigma + one_minus_z * y2_sigma, {0, 1});
    b.T = half(sigma * square(q));
    b.A = twice(y2 * one_minus_z) + z * x2;
    b.B = z * x2 - y2 * one_minus_z;
    b.C = twice(x * y * r);
    if constexpr (with_gradient) {
        const interval_tp half_2z_1 = half(two_z_minus_1);
        const interval_tp two_c = twice(c);
        const interval_tp two_dh = twice(h.dh);
        b.P_dx = x * third + x * half_2z_1 + two_c * x * (h.h + two_dh * y2_sigma);
        b.P_dy = y * third - y * half_2z_1 + two_c * y * (h.h - two_dh * x2_sigma);
        b.P_dz = half(d) + interval_tp::point(6) * two_z_minus_1 * sigma_h;
        b.T_dx = x * q * (twice(z) - q);
        b.T_dy = y * q * (twice(one_minus_z) - q);
        b.T_dz = q * d;
        b.A_dx = twice(z * x);
        b.A_dy = times_power_of_two(y * one_minus_z, 4);
        b.A_dz = x2 - twice(y2);
        b.B_dx = twice(z * x);
        b.B_dy = -twice(y * one_minus_z);
        b.B_dz = sigma;
        b.C_dx = twice(y * r);
        b.C_dy = twice(x * r);
        b.C_dr = twice(x * y);
    }
    return b;
}

template <bool with_gradient>
enclosure_tp enclose_any(const box_sin_cos_tp& ranges)
{
    const sin_cos_range_tp a = ranges[0], b = ranges[1];
    // Branch m: (x, y) and their derivatives in theta_a, theta_b.
    const interval_tp x[2] = {a.sin, a.cos}, y[2] = {b.sin, b.cos};
    const interval_tp dx[2] = {a.cos, -a.sin}, dy[2] = {b.cos, -b.sin};
    interval_tp P{0, 0}, T{0, 0}, A{0, 0}, B{0, 0}, C{0, 0};
    std::array<interval_tp, 4> dP{}, dT{}, dA{}, dB{}, dC{};
    for (int m = 0; m < 2; ++m) {
        const sin_cos_range_tp phi = ranges[static_cast<std::size_t>(2 + m)];
        const branch_tp p = branch_of<with_gradient>(x[m], y[m], phi);
        P = P + p.P, T = T + p.T, A = A + p.A, B = B + p.B, C = C + p.C;
        if constexpr (with_gradient) {
            const std::size_t j = static_cast<std::size_t>(2 + m);
            const interval_tp dz = twice(phi.sin * phi.cos);              // d z / d phi
            const interval_tp dr = square(phi.cos) - square(phi.sin);     // d r / d phi
            dP[0] = dP[0] + p.P_dx * dx[m], dP[1] = dP[1] + p.P_dy * dy[m], dP[j] = p.P_dz * dz;
            dT[0] = dT[0] + p.T_dx * dx[m], dT[1] = dT[1] + p.T_dy * dy[m], dT[j] = p.T_dz * dz;
            dA[0] = dA[0] + p.A_dx * dx[m], dA[1] = dA[1] + p.A_dy * dy[m], dA[j] = p.A_dz * dz;
            dB[0] = dB[0] + p.B_dx * dx[m], dB[1] = dB[1] + p.B_dy * dy[m], dB[j] = p.B_dz * dz;
            dC[0] = dC[0] + p.C_dx * dx[m], dC[1] = dC[1] + p.C_dy * dy[m], dC[j] = p.C_dr * dr;
        }
    }
    const interval_tp R = square_root(square(B) + square(C));
    enclosure_tp out{};
    // s* = 1/3 + P - (A + (B + R) / 2) / 3
    out.s = third + P - (A + half(B + R)) * third;
    out.vp = P - T;
    if constexpr (with_gradient) {
        // dR = (B dB + C dC) / R, with B / R and C / R in [-1, 1].
        const interval_tp B_R = R.lo > 0 ? intersect(B / R, unit_range) : unit_range;
        const interval_tp C_R = R.lo > 0 ? intersect(C / R, unit_range) : unit_range;
        for (std::size_t j = 0; j < 4; ++j) {
            const interval_tp dR = B_R * dB[j] + C_R * dC[j];
            out.ds[j] = dP[j] - (dA[j] + half(dB[j] + dR)) * third;
            out.dvp[j] = dP[j] - dT[j];
        }
    }
    return out;
}

}  // namespace

sin_cos_range_tp sin_cos_at(double angle)
{
    const model::sin_cos_tp v = model::sin_cos_of(angle);
    return {around(v.sin, sin_cos_margin), around(v.cos, sin_cos_margin)};
}

sin_cos_range_tp sin_cos_over(interval_tp angle, const sin_cos_range_tp& at_lo, const sin_cos_range_tp& at_hi)
{
    sin_cos_range_tp r;
    r.sin = {std::min(at_lo.sin.lo, at_hi.sin.lo), std::max(at_lo.sin.hi, at_hi.sin.hi)};
    // Past pi/2 sin turns back: its largest value, 1, is then inside.
    if (angle.hi > 1.5707963267948966)
        r.sin.hi = std::max(r.sin.hi, 1.0);
    r.cos = {std::min(at_lo.cos.lo, at_hi.cos.lo), std::max(at_lo.cos.hi, at_hi.cos.hi)};
    return r;
}

sin_cos_range_tp sin_cos_range(interval_tp angle)
{
    const sin_cos_range_tp lo = sin_cos_at(angle.lo);
    return sin_cos_over(angle, lo, angle.hi == angle.lo ? lo : sin_cos_at(angle.hi));
}

h_range_tp h_range(interval_tp e)
{
    e = intersect(e, unit_range);
    const frontier::h_tp lo = frontier::h_of(e.lo);
    const frontier::h_tp hi = e.hi == e.lo ? lo : frontier::h_of(e.hi);
    h_range_tp r;
    // h is even and grows with |e|.
    const ld h_least = e.lo <= 0 && e.hi >= 0 ? 0 : std::min(lo.h, hi.h);
    r.h = {std::max(0.0, around(h_least, h_margin).lo), around(std::max(lo.h, hi.h), h_margin).hi};
    r.dh = {around(lo.dh, h_margin).lo, around(hi.dh, h_margin).hi};
    return r;
}

interval_tp h_second_range(interval_tp e)
{
    e = intersect(e, unit_range);
    // h'' is even and grows with |e|; its evaluation is within
    // 2^-54 + 2^-60 |h''|, far inside this margin (which costs nothing: the
    // Hessians it enters are multiplied by squares of small widths).
    constexpr ld relative = 0x1p-40L;
    const ld least = e.lo <= 0 && e.hi >= 0 ? 2.0L / 15 : frontier::h_second_of(std::min(std::fabs(e.lo), std::fabs(e.hi)));
    const ld largest = frontier::h_second_of(std::max(std::fabs(e.lo), std::fabs(e.hi)));
    return outward(static_cast<double>(least - relative * (1 + least)),
                   static_cast<double>(largest + relative * (1 + largest)));
}

namespace {
box_sin_cos_tp ranges_of(const box_tp& box)
{
    box_sin_cos_tp ranges;
    for (std::size_t j = 0; j < 4; ++j)
        ranges[j] = sin_cos_range(box[j]);
    return ranges;
}
}  // namespace

values_tp enclose_values(const box_sin_cos_tp& ranges)
{
    const enclosure_tp e = enclose_any<false>(ranges);
    return {e.s, e.vp};
}

values_tp enclose_values(const box_tp& box) { return enclose_values(ranges_of(box)); }

enclosure_tp enclose(const box_sin_cos_tp& ranges) { return enclose_any<true>(ranges); }

enclosure_tp enclose(const box_tp& box) { return enclose_any<true>(ranges_of(box)); }

box_tp whole_domain()
{
    const interval_tp angle{0, half_pi_up};
    return {angle, angle, angle, angle};
}

}  // namespace certify
