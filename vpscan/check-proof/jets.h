// Jets of MPFI intervals: a value and its partial derivatives in the four
// angles and, in a second-order jet, its Hessian, each an interval holding
// that quantity at every point of the box the jet was made on. The rules
// are calculus's own (product rule, chain rule with f, f' and f'' over the
// argument's range), so each component is the natural interval extension
// of the exact one; the Hessian's hold only where every function on the way
// is twice differentiable, which the caller makes sure of (figures.h,
// second_order_over).
#pragma once

#include "vpscan/check-proof/intervals.h"

#include <array>
#include <cstddef>

namespace check {

constexpr std::size_t n_angles = 4;

// Entry (i, j) of a symmetric 4 x 4 matrix kept as its lower triangle.
constexpr std::size_t at(std::size_t i, std::size_t j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }

template <bool second>
struct jet_of_tp {
    interval_tp v;
    std::array<interval_tp, n_angles> d;         // zero for a constant
    std::array<interval_tp, second ? 10 : 0> H;  // at(i, j)
    bool has_d = second;                         // false: a value alone (at a point)
};
using jet_tp = jet_of_tp<false>;
using hessian_jet_tp = jet_of_tp<true>;

inline jet_tp constant(const interval_tp& c) { return {c, {}, {}, false}; }

// r's derivatives d_of(i) and its Hessian H_of(i, j), where it has them
// (H_of a generic lambda, made only for a second-order jet).
template <bool second, class gradient_tp, class hessian_tp = std::nullptr_t>
void set_derivatives(jet_of_tp<second>& r, gradient_tp d_of, hessian_tp H_of = nullptr)
{
    for (std::size_t i = 0; r.has_d && i < n_angles; ++i) {
        r.d[i] = d_of(i);
        if constexpr (second)
            for (std::size_t j = 0; j <= i; ++j)
                r.H[at(i, j)] = H_of(i, j);
    }
}
template <bool second>
jet_of_tp<second> operator+(const jet_of_tp<second>& a, const jet_of_tp<second>& b)
{
    jet_of_tp<second> r{a.v + b.v, {}, {}, a.has_d || b.has_d};
    set_derivatives(
        r, [&](std::size_t i) { return a.d[i] + b.d[i]; }, [&](auto i, auto j) { return a.H[at(i, j)] + b.H[at(i, j)]; });
    return r;
}
template <bool second>
jet_of_tp<second> operator-(const jet_of_tp<second>& a, const jet_of_tp<second>& b)
{
    jet_of_tp<second> r{a.v - b.v, {}, {}, a.has_d || b.has_d};
    set_derivatives(
        r, [&](std::size_t i) { return a.d[i] - b.d[i]; }, [&](auto i, auto j) { return a.H[at(i, j)] - b.H[at(i, j)]; });
    return r;
}
template <bool second>
jet_of_tp<second> operator*(const interval_tp& c, const jet_of_tp<second>& a)
{
    jet_of_tp<second> r{c * a.v, {}, {}, a.has_d};
    set_derivatives(r, [&](std::size_t i) { return c * a.d[i]; }, [&](auto i, auto j) { return c * a.H[at(i, j)]; });
    return r;
}
// (ab)' = a' b + a b', (ab)'' = a b'' + b a'' + a' b'^T + b' a'^T
template <bool second>
jet_of_tp<second> operator*(const jet_of_tp<second>& a, const jet_of_tp<second>& b)
{
    jet_of_tp<second> r{a.v * b.v, {}, {}, a.has_d || b.has_d};
    set_derivatives(
        r, [&](std::size_t i) { return a.d[i] * b.v + a.v * b.d[i]; },
        [&](auto i, auto j) { return a.v * b.H[at(i, j)] + b.v * a.H[at(i, j)] + (a.d[i] * b.d[j] + a.d[j] * b.d[i]); });
    return r;
}
// f(a) from f, f' and f'' over a's range: f(a)' = f'(a) a',
// f(a)'' = f'(a) a'' + f''(a) a' a'^T.
template <bool second>
jet_of_tp<second> chain(const jet_of_tp<second>& a, const interval_tp& f, const interval_tp& df, const interval_tp& d2f)
{
    jet_of_tp<second> r{f, {}, {}, a.has_d};
    set_derivatives(
        r, [&](std::size_t i) { return df * a.d[i]; },
        [&](auto i, auto j) { return df * a.H[at(i, j)] + d2f * (i == j ? square(a.d[i]) : a.d[i] * a.d[j]); });
    return r;
}
template <bool second>
jet_of_tp<second> square(const jet_of_tp<second>& a)
{
    return chain(a, square(a.v), interval_tp(2) * a.v, interval_tp(2));
}
// 1/a and sqrt a, for an a whose range excludes 0.
inline hessian_jet_tp reciprocal(const hessian_jet_tp& a)
{
    const interval_tp f = interval_tp(1) / a.v;
    return chain(a, f, -square(f), interval_tp(2) * square(f) * f);
}
inline hessian_jet_tp square_root(const hessian_jet_tp& a)
{
    const interval_tp f = square_root(a.v), df = interval_tp(1) / (interval_tp(2) * f);
    return chain(a, f, df, interval_tp(-2) * square(df) * df);
}

}  // namespace check
