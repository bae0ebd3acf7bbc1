// Second-order jets: a function's value, gradient and Hessian in N
// variables, carried through +, -, *, 1/x, sqrt and any smooth function of
// one variable given its value and two derivatives there (chain rule). Over
// long double they give a point's Hessian; over interval_tp, with each
// component an interval that holds the exact value of that component at
// every point of a box (every operation is inclusion monotone, and the
// component rules are the exact rules of calculus), they enclose the
// Hessian over the box. An interval that may divide by zero becomes the
// whole line; its jet then says nothing, and the callers test for that.
#pragma once

#include "vpscan/certify/interval.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace certify {

// The operations the jets need of a number type, for long double and for
// intervals of doubles.
inline long double constant_like(long double, long double v) { return v; }
inline interval_tp constant_like(interval_tp, long double v)
{
    const double rounded = static_cast<double>(v);
    return rounded == v ? interval_tp::point(rounded) : outward(rounded, rounded);
}
inline long double square(long double a) { return a * a; }
inline long double square_root(long double a) { return std::sqrt(a); }
inline long double reciprocal(long double a) { return 1 / a; }
inline interval_tp reciprocal(interval_tp a) { return interval_tp::point(1) / a; }

inline constexpr std::size_t packed_size(std::size_t n) { return n * (n + 1) / 2; }
// The packed lower triangle: entry (i, j), i >= j.
inline constexpr std::size_t packed_index(std::size_t i, std::size_t j)
{
    return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i;
}

template <typename T, std::size_t N>
struct jet_tp {
    T v;
    std::array<T, N> g;
    std::array<T, packed_size(N)> H;

    T hessian(std::size_t i, std::size_t j) const { return H[packed_index(i, j)]; }

    static jet_tp constant(T value)
    {
        jet_tp r;
        r.v = value;
        const T zero = constant_like(value, 0);
        r.g.fill(zero);
        r.H.fill(zero);
        return r;
    }
};

template <typename T, std::size_t N>
jet_tp<T, N> operator+(const jet_tp<T, N>& a, const jet_tp<T, N>& b)
{
    jet_tp<T, N> r;
    r.v = a.v + b.v;
    for (std::size_t i = 0; i < N; ++i)
        r.g[i] = a.g[i] + b.g[i];
    for (std::size_t k = 0; k < packed_size(N); ++k)
        r.H[k] = a.H[k] + b.H[k];
    return r;
}

template <typename T, std::size_t N>
jet_tp<T, N> operator-(const jet_tp<T, N>& a, const jet_tp<T, N>& b)
{
    jet_tp<T, N> r;
    r.v = a.v - b.v;
    for (std::size_t i = 0; i < N; ++i)
        r.g[i] = a.g[i] - b.g[i];
    for (std::size_t k = 0; k < packed_size(N); ++k)
        r.H[k] = a.H[k] - b.H[k];
    return r;
}

// -a, exact in either number type.
template <typename T, std::size_t N>
jet_tp<T, N> operator-(const jet_tp<T, N>& a)
{
    jet_tp<T, N> r;
    r.v = -a.v;
    for (std::size_t i = 0; i < N; ++i)
        r.g[i] = -a.g[i];
    for (std::size_t k = 0; k < packed_size(N); ++k)
        r.H[k] = -a.H[k];
    return r;
}

// A jet times a number (a constant of the variables).
template <typename T, std::size_t N>
jet_tp<T, N> operator*(T c, const jet_tp<T, N>& a)
{
    jet_tp<T, N> r;
    r.v = c * a.v;
    for (std::size_t i = 0; i < N; ++i)
        r.g[i] = c * a.g[i];
    for (std::size_t k = 0; k < packed_size(N); ++k)
        r.H[k] = c * a.H[k];
    return r;
}

template <typename T, std::size_t N>
jet_tp<T, N> operator+(T c, const jet_tp<T, N>& a)
{
    jet_tp<T, N> r = a;
    r.v = c + a.v;
    return r;
}

// (ab)'' = a b'' + b a'' + a' b'^T + b' a'^T.
template <typename T, std::size_t N>
jet_tp<T, N> operator*(const jet_tp<T, N>& a, const jet_tp<T, N>& b)
{
    jet_tp<T, N> r;
    r.v = a.v * b.v;
    for (std::size_t i = 0; i < N; ++i)
        r.g[i] = a.v * b.g[i] + b.v * a.g[i];
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            const std::size_t k = packed_index(i, j);
            r.H[k] = a.v * b.H[k] + b.v * a.H[k] + (a.g[i] * b.g[j] + a.g[j] * b.g[i]);
        }
    return r;
}

// f(a) from f, f' and f'' at a's value: f(a)'' = f'(a) a'' + f''(a) a' a'^T.
template <typename T, std::size_t N>
jet_tp<T, N> chain(const jet_tp<T, N>& a, T f, T df, T d2f)
{
    jet_tp<T, N> r;
    r.v = f;
    for (std::size_t i = 0; i < N; ++i)
        r.g[i] = df * a.g[i];
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            const std::size_t k = packed_index(i, j);
            r.H[k] = df * a.H[k] + d2f * (a.g[i] * a.g[j]);
        }
    return r;
}

// a^2, with the value squared as the number type does it best.
template <typename T, std::size_t N>
jet_tp<T, N> square(const jet_tp<T, N>& a)
{
    const T two = constant_like(a.v, 2);
    return chain(a, square(a.v), two * a.v, two);
}

// 1/a: f' = -1/a^2, f'' = 2/a^3.
template <typename T, std::size_t N>
jet_tp<T, N> reciprocal(const jet_tp<T, N>& a)
{
    const T f = reciprocal(a.v);
    const T f2 = square(f);
    return chain(a, f, -f2, constant_like(a.v, 2) * (f2 * f));
}

// sqrt a: f' = 1/(2 f), f'' = -1/(4 f^3) = -2 f'^3.
template <typename T, std::size_t N>
jet_tp<T, N> square_root(const jet_tp<T, N>& a)
{
    const T f = square_root(a.v);
    const T df = reciprocal(constant_like(a.v, 2) * f);
    return chain(a, f, df, -(constant_like(a.v, 2) * (square(df) * df)));
}

// A variable's own jet from its value: the i-th of N.
template <typename T, std::size_t N>
jet_tp<T, N> variable(T value, std::size_t i)
{
    jet_tp<T, N> r = jet_tp<T, N>::constant(value);
    r.g[i] = constant_like(value, 1);
    return r;
}

// The jet of a function of M of the N variables, placed: its variable k is
// variable at[k] of the N.
template <typename T, std::size_t N, std::size_t M>
jet_tp<T, N> embedded(const jet_tp<T, M>& a, const std::array<std::size_t, M>& at)
{
    jet_tp<T, N> r = jet_tp<T, N>::constant(a.v);
    r.v = a.v;
    for (std::size_t i = 0; i < M; ++i) {
        r.g[at[i]] = a.g[i];
        for (std::size_t j = 0; j <= i; ++j)
            r.H[packed_index(at[i], at[j])] = a.H[packed_index(i, j)];
    }
    return r;
}

}  // namespace certify
