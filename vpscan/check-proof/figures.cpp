#include "vpscan/check-proof/figures.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace check {

namespace {

// The value of compute() at x, kept in a small table by x (2^12 slots by x's
// bits, each the last x it met): a box shares all but one of its ends with
// its parent, so the walk down the tree meets most ends again. `complete`
// asks for an entry computed with it.
template <class value_tp, class compute_tp>
const value_tp& memo(double x, bool complete, compute_tp compute)
{
    struct entry_tp {
        double x = NAN;
        bool complete = false;
        value_tp v;
    };
    static thread_local std::vector<entry_tp> table(1 << 12);
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    entry_tp& e = table[(bits * 0x9e3779b97f4a7c15u) >> 52];
    if (!(e.x == x && (e.complete || !complete)))
        e = {x, complete, compute()};
    return e.v;
}

// r's left end rounded to nearest (within half a unit in the last place),
// as both ends one unit out each way.
void one_unit_out(interval_tp& r)
{
    mpfi_ptr p = r.get();
    mpfr_set(&p->right, &p->left, MPFR_RNDN);
    mpfr_nextbelow(&p->left), mpfr_nextabove(&p->right);
}

struct point_sin_cos_tp {
    interval_tp sin, cos;
};
// sin and cos at x: MPFR's, one unit out.
const point_sin_cos_tp& sin_cos_at(double x)
{
    return memo<point_sin_cos_tp>(x, false, [x] {
        point_sin_cos_tp r;
        mpfi_ptr s = r.sin.get(), c = r.cos.get();
        mpfr_set_d(&s->left, x, MPFR_RNDN);  // exact: 53 bits into 64
        mpfr_sin_cos(&s->left, &c->left, &s->left, MPFR_RNDN);
        one_unit_out(r.sin), one_unit_out(r.cos);
        return r;
    });
}

// sin grows and cos falls on [0, pi/2], so their ranges over a side are
// those of its ends; a side reaching past pi/2 (by the rounding of pi/2
// up, which lies above this double) holds sin's largest value 1. cos falls
// on all of [0, pi].
point_sin_cos_tp sin_cos_over(double lo, double hi)
{
    const point_sin_cos_tp a = sin_cos_at(lo);  // a copy: hi may take lo's slot
    const point_sin_cos_tp& b = sin_cos_at(hi);
    interval_tp s = interval_tp::hull(a.sin, b.sin);
    if (hi > 0x1.921fb54442d18p+0)
        s = interval_tp::hull(s, interval_tp(1));
    return {s, interval_tp::hull(a.cos, b.cos)};
}

// The series of h, h' and h'' for |e| <= 1/2: the coefficients of x^(2k - n)
// in h^(n) are c_k = 1 / ((2k - 1)(2k + 1)(2k + 3)), 2k c_k and 2k (2k - 1)
// c_k, each at most 2/15 and falling with k, and x^2 <= 1/4; so after n
// terms the tail of each is below (4/3)(2/15) x^(2n) < x^(2n), added as a
// radius. n is chosen so that x^(2n) is about 2^-70 (36 terms at |e| = 1/2).
std::array<interval_tp, 3> series(double e, bool second)
{
    constexpr std::size_t most = 36;
    static const auto coefficients = [] {
        std::array<std::array<interval_tp, most>, 3> c;
        for (std::size_t k = 1; k <= most; ++k) {
            c[0][k - 1] = interval_tp(1) / interval_tp((2.0 * k - 1) * (2.0 * k + 1) * (2.0 * k + 3));
            c[1][k - 1] = interval_tp(2.0 * k) * c[0][k - 1];
            c[2][k - 1] = interval_tp(2.0 * k - 1) * c[1][k - 1];
        }
        return c;
    }();
    const std::size_t n = e == 0 ? 1 : std::min(most, static_cast<std::size_t>(1 + 35 / -std::log2(std::fabs(e))));
    const interval_tp x(e);
    std::array<interval_tp, 3> sum;
    interval_tp power(1);  // x^(2k - 2)
    for (std::size_t k = 0; k < n; ++k) {
        if (second)
            sum[2] = sum[2] + coefficients[2][k] * power;
        power = power * x;
        sum[1] = sum[1] + coefficients[1][k] * power;
        power = power * x;
        sum[0] = sum[0] + coefficients[0][k] * power;
    }
    const double tail = power.upper();  // x^(2n)
    for (interval_tp& v : sum)
        v = v + interval_tp::hull(-tail, tail);
    return sum;
}

// The closed form for e^2 > 1/4, e^2 < 1, with R = artanh e - e - e^3/3
// (MPFR's artanh, one unit out):
//   h = (e^2 + e^4)/24 + (1 - e^2)^2 R / (8 e^3),
//   h' = (e + 2e^3)/12 + (1 - e^2) e/8 - (1 - e^2)(e^2 + 3) R / (8 e^4),
//   h'' = (3 - e^2) R / (2 e^5) - 1/6.
std::array<interval_tp, 3> closed_form(double e, bool second)
{
    static const interval_tp one(1), two(2), three(3), eight(8), twelve(12), sixth = one / interval_tp(6),
        twenty_fourth = one / interval_tp(24);
    const interval_tp x(e), x2 = square(x), x3 = x2 * x, one_less = one - x2;
    interval_tp artanh;
    mpfr_set_d(&artanh.get()->left, e, MPFR_RNDN);
    mpfr_atanh(&artanh.get()->left, &artanh.get()->left, MPFR_RNDN);
    one_unit_out(artanh);
    const interval_tp R = artanh - x - x3 / three;
    std::array<interval_tp, 3> r;
    r[0] = (x2 + x2 * x2) * twenty_fourth + square(one_less) * R / (eight * x3);
    r[1] = (x + two * x3) / twelve + one_less * x / eight - one_less * (x2 + three) * R / (eight * x2 * x2);
    if (second)
        r[2] = (three - x2) * R / (two * x3 * x2) - sixth;
    return r;
}

// A function of x^2, y^2 and z from its value and its partial derivatives
// in them over the box: each angle's derivative by the chain rule. Written
// so, every partial is one expression (dz x^2 - dz y^2 taken term by term
// would hold dz (x^2 + y^2) where it is dz (x^2 - y^2): intervals do not know
// that the two dz are one).
jet_tp of_squares(const interval_tp& value, const std::array<interval_tp, 3>& partial,
                  const std::array<const jet_tp*, 3>& input)
{
    jet_tp r{value, {}, {}, input[0]->has_d};
    set_derivatives(r, [&](std::size_t j) {
        return partial[0] * input[0]->d[j] + partial[1] * input[1]->d[j] + partial[2] * input[2]->d[j];
    });
    return r;
}

// e = (x^2 - y^2) / (x^2 + y^2) grows with x^2 and falls with y^2: its range
// from the ends of theirs (-1 or 1 where x^2 + y^2 may vanish there).
interval_tp e_range(const interval_tp& x2, const interval_tp& y2)
{
    const auto at = [](double a, double b, bool upper) {
        if (a + b == 0 && !(a > 0 || b > 0))
            return upper ? 1.0 : -1.0;
        const interval_tp e = (interval_tp(a) - interval_tp(b)) / (interval_tp(a) + interval_tp(b));
        return upper ? std::fmin(1.0, e.upper()) : std::fmax(-1.0, e.lower());
    };
    const double x_lo = std::fmax(0.0, x2.lower()), y_lo = std::fmax(0.0, y2.lower());
    return interval_tp::hull(at(x_lo, y2.upper(), false), at(x2.upper(), y_lo, true));
}

// h, h' (and h'') over e's range from its ends: h and h'' are even and
// grow with |e| (0 and 2/15 their least where the range holds 0), h' is
// odd and grows.
std::array<interval_tp, 3> h_range(const interval_tp& e, bool second)
{
    const double lo = e.lower(), hi = e.upper();
    const std::array<interval_tp, 3> a = h_values(lo, second), b = lo == hi ? a : h_values(hi, second);
    std::array<interval_tp, 3> r;
    for (std::size_t n = 0; n < 3; ++n)
        r[n] = interval_tp::hull(a[n], b[n]);
    if (lo < 0 && hi > 0)
        r[0] = interval_tp::hull(r[0], 0.0), r[2] = interval_tp::hull(r[2], interval_tp(1) / interval_tp(15) * interval_tp(2));
    return r;
}

template <bool second>
struct branch_tp {
    jet_of_tp<second> P, T, A, B, C;
};

// One branch from x, y (the amplitudes) and sin, cos of phi (z = sin^2 phi),
// by the partial derivatives in x^2, y^2 and z, with e = d / sigma,
// x^2 / sigma = (1 + e)/2, y^2 / sigma = (1 - e)/2, and h, h' over e's range:
//   P = sigma/6 + d (2z - 1)/4 + c sigma h,  c = 1 - 6z(1 - z) = 6 (z - 1/2)^2 - 1/2,
//     dP/dx^2 = 1/6 + (2z - 1)/4 + c (h + h' (1 - e)),
//     dP/dy^2 = 1/6 - (2z - 1)/4 + c (h - h' (1 + e)),  dP/dz = d/2 + 6 (2z - 1) sigma h;
//   T = sigma q^2 / 2, q = t / sigma = z (1 + e)/2 + (1 - z)(1 - e)/2 in [0, 1],
//     dT/dx^2 = q (2z - q)/2, dT/dy^2 = q (2 (1 - z) - q)/2, dT/dz = q d;
//   A = 2 y^2 (1 - z) + z x^2: z, 2 (1 - z), x^2 - 2 y^2;
//   B = z x^2 - y^2 (1 - z): z, -(1 - z), sigma;  C = 2 x y sin phi cos phi.
branch_tp<false> branch(const jet_tp& x, const jet_tp& y, const jet_tp& sz, const jet_tp& cz)
{
    const jet_tp x2j = square(x), y2j = square(y), zj = square(sz);
    const std::array<const jet_tp*, 3> in{&x2j, &y2j, &zj};
    const interval_tp &x2 = x2j.v, &y2 = y2j.v, &z = zj.v, w = square(cz.v);  // w = 1 - z
    const interval_tp sigma = x2 + y2, d = x2 - y2, e = e_range(x2, y2);
    static const interval_tp one(1), two(2), half(0.5), six(6), twelve(12), sixth = one / six,
        unit = interval_tp::hull(0.0, 1.0);
    const interval_tp x_share = intersection(half * (one + e), unit);
    const interval_tp y_share = intersection(half * (one - e), unit);
    const std::array<interval_tp, 3> hr = h_range(e, false);
    const interval_tp &h = hr[0], &dh = hr[1];
    const interval_tp z_off = z - half, c = six * square(z_off) - half;
    const interval_tp quarter_2z_1 = half * z_off, sigma_h = sigma * h;
    const jet_tp P = of_squares(sigma * sixth + d * quarter_2z_1 + c * sigma_h,
                                {sixth + quarter_2z_1 + c * (h + two * dh * y_share),
                                 sixth - quarter_2z_1 + c * (h - two * dh * x_share),
                                 half * d + twelve * z_off * sigma_h},
                                in);
    const interval_tp q = intersection(z * x_share + w * y_share, unit);
    const jet_tp T = of_squares(half * sigma * square(q), {half * q * (two * z - q), half * q * (two * w - q), q * d}, in);
    const jet_tp A = of_squares(two * y2 * w + z * x2, {z, two * w, x2 - two * y2}, in);
    const jet_tp B = of_squares(z * x2 - y2 * w, {z, -w, sigma}, in);
    return {P, T, A, B, constant(two) * (x * y * (sz * cz))};
}

// sqrt(B^2 + C^2), its derivative (B/R) dB + (C/R) dC with both quotients
// in [-1, 1].
jet_tp hypotenuse(const jet_tp& B, const jet_tp& C)
{
    const interval_tp R = square_root(square(B.v) + square(C.v));
    if (!B.has_d)
        return constant(R);
    jet_tp r{R, {}, {}, true};
    const interval_tp qB = unit_quotient(B.v, R), qC = unit_quotient(C.v, R);
    set_derivatives(r, [&](std::size_t j) { return qB * B.d[j] + qC * C.d[j]; });
    return r;
}

// One branch as above, each term by the Hessian jets' rules; none where
// x^2 or y^2 may reach 0, so that sigma > 0 and |e| < 1 (h'' is finite).
std::optional<branch_tp<true>> branch(const hessian_jet_tp& x, const hessian_jet_tp& y,
                                                const hessian_jet_tp& sz, const hessian_jet_tp& cz)
{
    const hessian_jet_tp x2 = square(x), y2 = square(y), z = square(sz), w = square(cz), r = sz * cz;
    const hessian_jet_tp sigma = x2 + y2, d = x2 - y2;
    hessian_jet_tp e = d * reciprocal(sigma);
    e.v = intersection(e.v, e_range(x2.v, y2.v));
    if (!(x2.v.lower() > 0 && y2.v.lower() > 0 && e.v.lower() > -1 && e.v.upper() < 1))
        return std::nullopt;
    const std::array<interval_tp, 3> hr = h_range(e.v, true);
    const hessian_jet_tp h = chain(e, hr[0], hr[1], hr[2]);
    const interval_tp one(1), sixth = one / interval_tp(6);
    const hessian_jet_tp c = chain(r, one - interval_tp(6) * square(r.v), interval_tp(-12) * r.v, interval_tp(-12));
    const hessian_jet_tp t = z * x2 + w * y2;
    return branch_tp<true>{sixth * sigma + interval_tp(0.25) * (d * (z - w)) + c * (sigma * h),
                                     interval_tp(0.5) * (square(t) * reciprocal(sigma)),
                                     interval_tp(2) * (y2 * w) + z * x2, z * x2 - y2 * w,
                                     interval_tp(2) * (x * y * r)};
}

}  // namespace

// h, h' (and h'' with `second`) at an exact e in [-1, 1]; at |e| = 1, where
// only h and h' are finite, 1/12 and +-1/4. Kept by e like sin and cos:
// boxes split along phi_0 or phi_1 have their parent's ranges of e.
std::array<interval_tp, 3> h_values(double e, bool second)
{
    if (std::fabs(e) >= 1)
        return {interval_tp(1) / interval_tp(12), interval_tp(e < 0 ? -0.25 : 0.25), interval_tp::hull(-INFINITY, INFINITY)};
    return memo<std::array<interval_tp, 3>>(
        e, second, [=] { return std::fabs(e) <= 0.5 ? series(e, second) : closed_form(e, second); });
}

namespace {

// sin and cos of each angle over its side, as jets with derivatives (or
// alone): (sin)' = cos, (sin)'' = -sin, (cos)' = -sin, (cos)'' = -cos.
template <bool second>
std::array<std::array<jet_of_tp<second>, n_angles>, 2> sin_cos_jets(const point_tp& lo, const point_tp& hi,
                                                                     bool derivatives)
{
    std::array<std::array<jet_of_tp<second>, n_angles>, 2> r;
    for (std::size_t j = 0; j < n_angles; ++j) {
        const point_sin_cos_tp u = sin_cos_over(lo[j], hi[j]);
        jet_of_tp<second>& sin = r[0][j];
        jet_of_tp<second>& cos = r[1][j];
        sin = {u.sin, {}, {}, derivatives}, cos = {u.cos, {}, {}, derivatives};
        if (derivatives)
            sin.d[j] = u.cos, cos.d[j] = -u.sin;
        if constexpr (second)
            sin.H[at(j, j)] = -u.sin, cos.H[at(j, j)] = -u.cos;
    }
    return r;
}

// s* and vp from the branches, B = B_0 + B_1 and R = sqrt(B^2 + C^2).
template <bool second>
std::array<jet_of_tp<second>, 2> s_and_vp(const branch_tp<second>& b0, const branch_tp<second>& b1,
                                          const jet_of_tp<second>& B, const jet_of_tp<second>& R)
{
    static const interval_tp third = interval_tp(1) / interval_tp(3);
    const jet_of_tp<second> s = jet_of_tp<second>{third, {}, {}, false} + b0.P + b1.P
                                - third * (b0.A + b1.A + interval_tp(0.5) * (B + R));
    return {s, b0.P - b0.T + b1.P - b1.T};
}

// s* in its cancelled form (docs/design.md, "The cancelled form"):
//   s* = (Delta - d (z_0 - z_1)) / 6 + sum_m c_m sigma_m h(e_m),
//   Delta = R_0 + R_1 - R = 4 kappa^2 / (R_0 + R_1 + R) in [0, 2 min(R_0, R_1)],
//   R_m = z x^2 + (1 - z) y^2 of branch m, d = x_0^2 - y_0^2,
//   kappa = x_0 y_1 sin phi_0 cos phi_1 - x_1 y_0 sin phi_1 cos phi_0.
interval_tp cancelled_s(const std::array<jet_tp, n_angles>& sin, const std::array<jet_tp, n_angles>& cos)
{
    static const interval_tp zero(0), one(1), two(2), four(4), six(6);
    const interval_tp x[2] = {sin[0].v, cos[0].v}, y[2] = {sin[1].v, cos[1].v};
    interval_tp R_m[2], B = zero, C = zero, curved = zero;
    for (std::size_t m = 0; m < 2; ++m) {
        const interval_tp z = square(sin[2 + m].v), w = square(cos[2 + m].v), r = sin[2 + m].v * cos[2 + m].v;
        const interval_tp x2 = square(x[m]), y2 = square(y[m]);
        R_m[m] = z * x2 + w * y2, B = B + (z * x2 - w * y2), C = C + two * (x[m] * y[m] * r);
        curved = curved + (one - six * square(r)) * ((x2 + y2) * h_range(e_range(x2, y2), false)[0]);
    }
    const interval_tp kappa = x[0] * y[1] * sin[2].v * cos[3].v - x[1] * y[0] * sin[3].v * cos[2].v;
    const interval_tp sum = R_m[0] + R_m[1];
    const interval_tp larger(std::fmax(R_m[0].lower(), R_m[1].lower())), smaller(std::fmin(R_m[0].upper(), R_m[1].upper()));
    const interval_tp den = intersection(sum + square_root(square(B) + square(C)), interval_tp::hull(two * larger, two * sum));
    const interval_tp Delta_range = interval_tp::hull(zero, two * smaller);
    const interval_tp Delta = den.lower() > 0 ? intersection(four * square(kappa) / den, Delta_range) : Delta_range;
    const interval_tp d = (x[0] - y[0]) * (x[0] + y[0]), dz = (sin[2].v - sin[3].v) * (sin[2].v + sin[3].v);
    return (Delta - d * dz) / six + curved;
}

}  // namespace

figures_tp figures_over(const point_tp& lo, const point_tp& hi, bool derivatives)
{
    const auto [sin, cos] = sin_cos_jets<false>(lo, hi, derivatives);
    const branch_tp<false> b0 = branch(sin[0], sin[1], sin[2], cos[2]), b1 = branch(cos[0], cos[1], sin[3], cos[3]);
    const jet_tp B = b0.B + b1.B;
    auto [s, vp] = s_and_vp(b0, b1, B, hypotenuse(B, b0.C + b1.C));
    s.v = intersection(s.v, cancelled_s(sin, cos));
    return {s, vp};
}

second_order_tp second_order_over(const point_tp& lo, const point_tp& hi)
{
    const auto [sin, cos] = sin_cos_jets<true>(lo, hi, true);
    const auto b0 = branch(sin[0], sin[1], sin[2], cos[2]), b1 = branch(cos[0], cos[1], sin[3], cos[3]);
    if (!b0 || !b1)
        return {};
    const hessian_jet_tp B = b0->B + b1->B, C = b0->C + b1->C, R2 = square(B) + square(C);
    if (!(R2.v.lower() > 0))
        return {};
    const auto [s, vp] = s_and_vp(*b0, *b1, B, square_root(R2));
    return {s, vp, true};
}

}  // namespace check
