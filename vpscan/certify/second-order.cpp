#include "vpscan/certify/second-order.h"

#include "vpscan/model/circular.h"
#include "vpscan/model/h-function.h"

#include <cmath>

namespace certify {

namespace {

template <typename T>
struct angle_values_tp {
    T sin, cos;
};

// h, h' and h'' at e, for either number type.
template <typename T>
struct h_values_tp {
    T h, dh, d2h;
};
h_values_tp<long double> h_values(long double e)
{
    const model::h_tp h = model::h_of(e);
    return {h.h, h.dh, model::h_second_of(e)};
}
h_values_tp<interval_tp> h_values(interval_tp e)
{
    const h_range_tp h = h_range(e);
    return {h.h, h.dh, h_second_range(e)};
}

using std::size_t;

template <typename T>
using jet3_tp = jet_tp<T, 3>;

// sin and cos of variable i as jets: (sin)' = cos, (sin)'' = -sin, (cos)' = -sin, (cos)'' = -cos.
template <typename T>
jet3_tp<T> sine_jet(const angle_values_tp<T>& a, size_t i)
{
    jet3_tp<T> r = jet3_tp<T>::constant(a.sin);
    r.g[i] = a.cos;
    r.H[packed_index(i, i)] = -a.sin;
    return r;
}
template <typename T>
jet3_tp<T> cosine_jet(const angle_values_tp<T>& a, size_t i)
{
    jet3_tp<T> r = jet3_tp<T>::constant(a.cos);
    r.g[i] = -a.sin;
    r.H[packed_index(i, i)] = -a.cos;
    return r;
}

// One branch's P, T, A, B and C in its three angles (theta_a, theta_b, phi_m).
template <typename T>
struct branch_jets_tp {
    jet3_tp<T> P, T_, A, B, C;
};

template <typename T>
branch_jets_tp<T> branch_jets(const jet3_tp<T>& x, const jet3_tp<T>& y, const jet3_tp<T>& sin_phi,
                              const jet3_tp<T>& cos_phi)
{
    const T k = x.v;  // any number of the type, for its constants
    const auto c = [k](long double v) { return constant_like(k, v); };
    const jet3_tp<T> z = square(sin_phi), one_minus_z = square(cos_phi), r = sin_phi * cos_phi;
    const jet3_tp<T> x2 = square(x), y2 = square(y);
    const jet3_tp<T> sigma = x2 + y2, d = x2 - y2;
    const jet3_tp<T> e = d * reciprocal(sigma);
    const h_values_tp<T> h = h_values(e.v);
    const jet3_tp<T> h_of_e = chain(e, h.h, h.dh, h.d2h);
    const jet3_tp<T> weight = c(1) + c(-6) * square(r);  // 1 - 6 z (1 - z)
    branch_jets_tp<T> b;
    b.P = c(1.0L / 6) * sigma + c(0.25) * (d * (z - one_minus_z)) + weight * (sigma * h_of_e);
    const jet3_tp<T> t = z * x2 + one_minus_z * y2;
    b.T_ = c(0.5) * (square(t) * reciprocal(sigma));
    b.A = c(2) * (y2 * one_minus_z) + z * x2;
    b.B = z * x2 - y2 * one_minus_z;
    b.C = c(2) * (x * y * r);
    return b;
}

template <typename T>
second_order_of_tp<T> second_order_any(const std::array<angle_values_tp<T>, 4>& angles)
{
    const T k = angles[0].sin;
    const auto c = [k](long double v) { return constant_like(k, v); };
    using jet4_tp = jet_tp<T, 4>;
    jet4_tp P = jet4_tp::constant(c(0)), T_ = P, A = P, B = P, C = P;
    for (size_t m = 0; m < 2; ++m) {
        const jet3_tp<T> x = m == 0 ? sine_jet(angles[0], 0) : cosine_jet(angles[0], 0);
        const jet3_tp<T> y = m == 0 ? sine_jet(angles[1], 1) : cosine_jet(angles[1], 1);
        const branch_jets_tp<T> b = branch_jets(x, y, sine_jet(angles[2 + m], 2), cosine_jet(angles[2 + m], 2));
        const std::array<size_t, 3> at{0, 1, 2 + m};
        P = P + embedded<T, 4>(b.P, at);
        T_ = T_ + embedded<T, 4>(b.T_, at);
        A = A + embedded<T, 4>(b.A, at);
        B = B + embedded<T, 4>(b.B, at);
        C = C + embedded<T, 4>(b.C, at);
    }
    const jet4_tp R = square_root(square(B) + square(C));
    second_order_of_tp<T> out;
    const T third = c(1.0L / 3);
    out.s = third + (P - third * (A + c(0.5) * (B + R)));
    out.vp = P - T_;
    return out;
}

}  // namespace

second_order_tp enclose_second_order(const box_sin_cos_tp& ranges)
{
    std::array<angle_values_tp<interval_tp>, 4> angles;
    for (size_t j = 0; j < 4; ++j)
        angles[j] = {ranges[j].sin, ranges[j].cos};
    return second_order_any(angles);
}

second_order_tp enclose_second_order(const box_tp& box)
{
    box_sin_cos_tp ranges;
    for (size_t j = 0; j < 4; ++j)
        ranges[j] = sin_cos_range(box[j]);
    return enclose_second_order(ranges);
}

second_order_point_tp second_order_at(const model::angles_tp& u)
{
    std::array<angle_values_tp<long double>, 4> angles;
    for (size_t j = 0; j < 4; ++j) {
        const model::sin_cos_tp v = model::sin_cos_of(u[j]);
        angles[j] = {v.sin, v.cos};
    }
    return second_order_any(angles);
}

bool is_finite(const jet_tp<interval_tp, 4>& jet)
{
    const auto finite = [](interval_tp a) { return std::isfinite(a.lo) && std::isfinite(a.hi); };
    bool all = finite(jet.v);
    for (const interval_tp& g : jet.g)
        all = all && finite(g);
    for (const interval_tp& h : jet.H)
        all = all && finite(h);
    return all;
}

}  // namespace certify
