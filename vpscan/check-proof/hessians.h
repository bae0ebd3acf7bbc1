// Second-order jets of MPFI intervals: a value, its gradient and its Hessian
// in the four angles, each an interval holding that quantity at every point
// of the box the jet was made on. The rules are calculus's own (product
// rule, chain rule with f, f' and f'' over the argument's range), so each
// component is a natural interval extension of the exact one; they hold
// only where every function on the way is twice differentiable, which the
// caller makes sure of (figures.h, second_order_over).
#pragma once

#include "vpscan/check-proof/intervals.h"

namespace check {

// Entry (i, j) of a symmetric 4 x 4 matrix kept as its lower triangle.
constexpr std::size_t at(std::size_t i, std::size_t j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }

struct hessian_jet_tp {
    interval_tp v;
    std::array<interval_tp, n_angles> g;
    std::array<interval_tp, 10> H;  // at(i, j)
};

inline hessian_jet_tp operator+(const hessian_jet_tp& a, const hessian_jet_tp& b)
{
    hessian_jet_tp r{a.v + b.v, {}, {}};
    for (std::size_t i = 0; i < n_angles; ++i)
        r.g[i] = a.g[i] + b.g[i];
    for (std::size_t k = 0; k < r.H.size(); ++k)
        r.H[k] = a.H[k] + b.H[k];
    return r;
}
inline hessian_jet_tp operator*(const interval_tp& c, const hessian_jet_tp& a)
{
    hessian_jet_tp r{c * a.v, {}, {}};
    for (std::size_t i = 0; i < n_angles; ++i)
        r.g[i] = c * a.g[i];
    for (std::size_t k = 0; k < r.H.size(); ++k)
        r.H[k] = c * a.H[k];
    return r;
}
inline hessian_jet_tp operator-(const hessian_jet_tp& a, const hessian_jet_tp& b)
{
    return a + interval_tp(-1) * b;
}
// (ab)'' = a b'' + b a'' + a' b'^T + b' a'^T
inline hessian_jet_tp operator*(const hessian_jet_tp& a, const hessian_jet_tp& b)
{
    hessian_jet_tp r{a.v * b.v, {}, {}};
    for (std::size_t i = 0; i < n_angles; ++i) {
        r.g[i] = a.v * b.g[i] + b.v * a.g[i];
        for (std::size_t j = 0; j <= i; ++j)
            r.H[at(i, j)] = a.v * b.H[at(i, j)] + b.v * a.H[at(i, j)] + (a.g[i] * b.g[j] + a.g[j] * b.g[i]);
    }
    return r;
}
// f(a) from f, f' and f'' over a's range: f(a)'' = f'(a) a'' + f''(a) a' a'^T.
inline hessian_jet_tp chain(const hessian_jet_tp& a, const interval_tp& f, const interval_tp& df,
                            const interval_tp& d2f)
{
    hessian_jet_tp r{f, {}, {}};
    for (std::size_t i = 0; i < n_angles; ++i) {
        r.g[i] = df * a.g[i];
        for (std::size_t j = 0; j <= i; ++j)
            r.H[at(i, j)] = df * a.H[at(i, j)] + d2f * (i == j ? square(a.g[i]) : a.g[i] * a.g[j]);
    }
    return r;
}
inline hessian_jet_tp square(const hessian_jet_tp& a)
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
