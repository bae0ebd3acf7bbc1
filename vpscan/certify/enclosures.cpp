#include "vpscan/certify/enclosures.h"

#include "vpscan/model/circular.h"
#include "vpscan/model/h-function.h"
#include "vpscan/model/reduced-problem-inl.h"

#include <cmath>
#include <limits>
#include <type_traits>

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

// The reduced problem's operations in intervals (model/reduced-problem-inl.h).
struct intervals_tp {
    using number_tp = interval_tp;
    static interval_tp square(interval_tp a) { return certify::square(a); }
    static interval_tp twice(interval_tp a) { return certify::twice(a); }
    static interval_tp times_four(interval_tp a) { return times_power_of_two(a, 4); }
    static interval_tp half(interval_tp a) { return certify::half(a); }
    static interval_tp third_of(interval_tp a) { return a * third; }
    static interval_tp one_third_like(interval_tp) { return third; }
    static interval_tp square_root(interval_tp a) { return certify::square_root(a); }
    // cos^2 phi itself, tighter than 1 - sin^2 phi.
    static interval_tp cos_squared(const sin_cos_range_tp& phi, interval_tp) { return certify::square(phi.cos); }
    // The first term itself: adding an exact 0 would widen it by a rounding.
    static void start(interval_tp& sum, interval_tp term) { sum = term; }
    // dR = (B dB + C dC) / R, with B / R and C / R in [-1, 1].
    static auto R_derivative(interval_tp B, interval_tp C, interval_tp R)
    {
        const interval_tp B_R = R.lo > 0 ? intersect(B / R, unit_range) : unit_range;
        const interval_tp C_R = R.lo > 0 ? intersect(C / R, unit_range) : unit_range;
        return [=](interval_tp dB, interval_tp dC) { return B_R * dB + C_R * dC; };
    }
    static interval_tp e_of(interval_tp x2, interval_tp y2, interval_tp, interval_tp) { return e_range(x2, y2); }
    static h_range_tp h_of(interval_tp e) { return h_range(e); }
    static interval_tp h_value(const h_range_tp& h) { return h.h; }
    static interval_tp one_plus(interval_tp a) { return one + a; }
    static interval_tp one_minus(interval_tp a) { return one - a; }
    static interval_tp times_six(interval_tp a) { return interval_tp::point(6) * a; }
    static interval_tp sixth_of(interval_tp a) { return a * sixth; }
    static interval_tp quarter(interval_tp a) { return times_power_of_two(a, 0.25); }
    static interval_tp within_unit(interval_tp a) { return intersect(a, {0, 1}); }
    template <bool with_gradient>
    static void P_and_T(const model::branch_point_tp<interval_tp>& p, model::branch_shares_tp<interval_tp>& s,
                        std::bool_constant<with_gradient>);
};

// P and T of a branch (model::P_and_T_parts), tightened: e's range by
// monotony, x^2 / sigma and y^2 / sigma from it, h and h' over e by their
// monotony, and T = sigma q^2 / 2 with q = t / sigma in [0, 1]. Their
// gradients from the same parts.
template <bool with_gradient>
void intervals_tp::P_and_T(const model::branch_point_tp<interval_tp>& p, model::branch_shares_tp<interval_tp>& s,
                           std::bool_constant<with_gradient>)
{
    const auto v = model::P_and_T_parts<intervals_tp>(p);
    s.P = v.P;
    s.T = v.T;
    if constexpr (with_gradient) {
        const interval_tp half_2z_1 = certify::half(v.two_z_minus_1);
        const interval_tp two_c = certify::twice(v.c);
        const interval_tp two_dh = certify::twice(v.h.dh);
        s.P_dx = p.x * third + p.x * half_2z_1 + two_c * p.x * (v.h.h + two_dh * v.y2_sigma);
        s.P_dy = p.y * third - p.y * half_2z_1 + two_c * p.y * (v.h.h - two_dh * v.x2_sigma);
        s.P_dz = certify::half(v.d) + interval_tp::point(6) * v.two_z_minus_1 * v.sigma_h;
        s.T_dx = p.x * v.q * (certify::twice(p.z) - v.q);
        s.T_dy = p.y * v.q * (certify::twice(p.one_minus_z) - v.q);
        s.T_dz = v.q * v.d;
    }
}

template <bool with_gradient>
enclosure_tp enclose_any(const box_sin_cos_tp& ranges)
{
    const model::reduced_values_tp<interval_tp> v = model::reduced_values<intervals_tp, with_gradient>(ranges);
    return {v.s, v.vp, v.ds, v.dvp};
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
    const model::h_tp lo = model::h_of(e.lo);
    const model::h_tp hi = e.hi == e.lo ? lo : model::h_of(e.hi);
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
    const ld least = e.lo <= 0 && e.hi >= 0 ? 2.0L / 15 : model::h_second_of(std::min(std::fabs(e.lo), std::fabs(e.hi)));
    const ld largest = model::h_second_of(std::max(std::fabs(e.lo), std::fabs(e.hi)));
    return outward(static_cast<double>(least - relative * (1 + least)),
                   static_cast<double>(largest + relative * (1 + largest)));
}

// Every operation rounds outward, and the form is an identity in the true
// sines and cosines, which lie in their ranges: so s* lies in the result.
interval_tp s_cancelled(const box_sin_cos_tp& ranges)
{
    const sin_cos_range_tp &a = ranges[0], &b = ranges[1];
    const interval_tp x[2] = {a.sin, a.cos}, y[2] = {b.sin, b.cos};
    interval_tp z[2], one_minus_z[2], R_m[2], B{0, 0}, C{0, 0}, curved{0, 0};
    for (std::size_t m = 0; m < 2; ++m) {
        const sin_cos_range_tp& phi = ranges[2 + m];
        z[m] = certify::square(phi.sin);
        one_minus_z[m] = certify::square(phi.cos);
        const interval_tp x2 = certify::square(x[m]), y2 = certify::square(y[m]);
        R_m[m] = z[m] * x2 + one_minus_z[m] * y2;
        B = B + (z[m] * x2 - one_minus_z[m] * y2);
        const interval_tp r = phi.sin * phi.cos;
        C = C + twice(x[m] * y[m] * r);
        const interval_tp c = one - interval_tp::point(6) * certify::square(r);
        curved = curved + c * ((x2 + y2) * h_range(e_range(x2, y2)).h);
    }
    const interval_tp R = certify::square_root(certify::square(B) + certify::square(C));
    const interval_tp kappa =
        x[0] * y[1] * ranges[2].sin * ranges[3].cos - x[1] * y[0] * ranges[3].sin * ranges[2].cos;
    const interval_tp sum = R_m[0] + R_m[1];
    interval_tp den = sum + R;
    den.lo = std::max(den.lo, twice(interval_tp::point(std::max(R_m[0].lo, R_m[1].lo))).lo);
    den.hi = std::min(den.hi, twice(sum).hi);
    interval_tp Delta = den.lo > 0 ? times_power_of_two(certify::square(kappa), 4) / den
                                   : interval_tp{0, std::numeric_limits<double>::infinity()};
    Delta = intersect(Delta, {0, twice(interval_tp::point(std::min(R_m[0].hi, R_m[1].hi))).hi});
    const interval_tp d = (x[0] - y[0]) * (x[0] + y[0]);
    const interval_tp dz = (ranges[2].sin - ranges[3].sin) * (ranges[2].sin + ranges[3].sin);
    return (Delta - d * dz) * sixth + curved;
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
