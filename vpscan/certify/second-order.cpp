#include "vpscan/certify/second-order.h"

#include "vpscan/model/circular.h"
#include "vpscan/model/h-function.h"
#include "vpscan/model/reduced-problem-inl.h"

#include <cmath>
#include <type_traits>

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
template <typename T>
using jet4_tp = jet_tp<T, 4>;

// sin and cos of an angle as jets in a branch's three angles (theta_a,
// theta_b, its phi_m).
template <typename T>
struct angle_jets_tp {
    jet3_tp<T> sin, cos;
};

// (sin)' = cos, (sin)'' = -sin, (cos)' = -sin, (cos)'' = -cos, in variable i.
template <typename T>
angle_jets_tp<T> angle_jets(const angle_values_tp<T>& a, size_t i)
{
    angle_jets_tp<T> r{jet3_tp<T>::constant(a.sin), jet3_tp<T>::constant(a.cos)};
    r.sin.g[i] = a.cos;
    r.sin.H[packed_index(i, i)] = -a.sin;
    r.cos.g[i] = -a.sin;
    r.cos.H[packed_index(i, i)] = -a.cos;
    return r;
}

// The reduced problem's operations in second-order jets (model/reduced-problem-inl.h)
// over long double or intervals: a branch in its three angles, the sums in
// all four. The jets carry the derivatives, so only values are asked for.
template <typename T>
struct jets_tp {
    using number_tp = jet4_tp<T>;
    using branch_number_tp = jet3_tp<T>;
    template <typename J>
    static J times(long double c, const J& a)
    {
        return constant_like(a.v, c) * a;
    }
    template <typename J>
    static J square(const J& a)
    {
        return certify::square(a);
    }
    template <typename J>
    static J twice(const J& a)
    {
        return times(2, a);
    }
    template <typename J>
    static J half(const J& a)
    {
        return times(0.5, a);
    }
    static number_tp third_of(const number_tp& a) { return times(1.0L / 3, a); }
    static T one_third_like(const number_tp& a) { return constant_like(a.v, 1.0L / 3); }
    static number_tp square_root(const number_tp& a) { return certify::square_root(a); }
    static jet3_tp<T> cos_squared(const angle_jets_tp<T>& phi, const jet3_tp<T>&) { return certify::square(phi.cos); }
    static jet3_tp<T> e_of(const jet3_tp<T>&, const jet3_tp<T>&, const jet3_tp<T>& d, const jet3_tp<T>& sigma)
    {
        return d * reciprocal(sigma);
    }
    static jet3_tp<T> h_of(const jet3_tp<T>& e)
    {
        const h_values_tp<T> h = h_values(e.v);
        return chain(e, h.h, h.dh, h.d2h);
    }
    static const jet3_tp<T>& h_value(const jet3_tp<T>& h) { return h; }
    static jet3_tp<T> one_plus(const jet3_tp<T>& a) { return constant_like(a.v, 1) + a; }
    static jet3_tp<T> one_minus(const jet3_tp<T>& a) { return constant_like(a.v, 1) + (-a); }
    static jet3_tp<T> times_six(const jet3_tp<T>& a) { return times(6, a); }
    static jet3_tp<T> sixth_of(const jet3_tp<T>& a) { return times(1.0L / 6, a); }
    static jet3_tp<T> quarter(const jet3_tp<T>& a) { return times(0.25, a); }
    // The value held to [0, 1]; its derivatives are the function's own.
    static jet3_tp<T> within_unit(jet3_tp<T> a)
    {
        a.v = within_unit_value(a.v);
        return a;
    }
    static long double within_unit_value(long double v) { return v; }
    static interval_tp within_unit_value(interval_tp v) { return intersect(v, {0, 1}); }
    // P as the interval enclosures have it; T = t^2 / (2 sigma) from t itself,
    // whose Hessian over a box is tighter than that of sigma q^2 / 2 through
    // e (that form weakens the second-order bounds).
    static void P_and_T(const model::branch_point_tp<jet3_tp<T>>& p, model::branch_shares_tp<jet3_tp<T>>& s,
                        std::false_type)
    {
        const auto v = model::P_and_T_parts<jets_tp, false>(p);
        s.P = v.P;
        const jet3_tp<T> t = p.z * p.x2 + p.one_minus_z * p.y2;
        s.T = half(certify::square(t) * reciprocal(v.sigma));
    }
    // Branch m's variables are theta_a, theta_b and phi_m of the four.
    static number_tp to_sum(const jet3_tp<T>& v, size_t m) { return embedded<T, 4>(v, std::array<size_t, 3>{0, 1, 2 + m}); }
};

template <typename T>
second_order_of_tp<T> second_order_any(const std::array<angle_values_tp<T>, 4>& angles)
{
    // theta_a and theta_b are a branch's variables 0 and 1, either phi its variable 2.
    const std::array<angle_jets_tp<T>, 4> jets = {angle_jets(angles[0], 0), angle_jets(angles[1], 1),
                                                  angle_jets(angles[2], 2), angle_jets(angles[3], 2)};
    const model::reduced_values_tp<jet4_tp<T>> v = model::reduced_values<jets_tp<T>, false>(jets);
    return {v.s, v.vp};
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
