// MPFI's intervals (MPFR's endpoints, rounded outward) with operators, and
// first-order jets of them: a value and its partial derivatives in the four
// angles, each an interval that holds them over the whole box the jet was
// made on. Every operation is MPFI's own; the jets apply the chain rule, so
// a jet's derivative is the natural interval extension of the exact one.
#pragma once

#include <mpfi.h>

#include <array>
#include <cmath>
#include <utility>

namespace check {

inline constexpr mpfr_prec_t precision = 64;

// The endpoints' digits live in the object itself (MPFR's custom
// interface), so that the many temporaries of the formulas cost no
// allocation; such an interval is never passed to mpfi_clear.
class interval_tp {
public:
    interval_tp()  // 0
    {
        mpfr_custom_init(limbs_mb[0], precision);
        mpfr_custom_init(limbs_mb[1], precision);
        mpfr_custom_init_set(&v_mb->left, MPFR_ZERO_KIND, 0, precision, limbs_mb[0]);
        mpfr_custom_init_set(&v_mb->right, MPFR_ZERO_KIND, 0, precision, limbs_mb[1]);
    }
    interval_tp(double x) : interval_tp() { mpfi_set_d(v_mb, x); }  // exact
    interval_tp(const interval_tp& o) : interval_tp() { mpfi_set(v_mb, o.v_mb); }
    interval_tp& operator=(const interval_tp& o)
    {
        mpfi_set(v_mb, o.v_mb);
        return *this;
    }
    ~interval_tp() = default;
    mpfi_ptr get() { return v_mb; }
    mpfi_srcptr get() const { return v_mb; }

    // Every number from lo's to hi's.
    static interval_tp hull(const interval_tp& lo, const interval_tp& hi)
    {
        interval_tp r;
        mpfi_union(r.v_mb, lo.v_mb, hi.v_mb);
        return r;
    }
    // The least double at most every number of it, the largest at least
    // every one (NaN for an interval of NaN, which no comparison passes).
    double lower() const { return end(mpfi_get_left, MPFR_RNDD); }
    double upper() const { return end(mpfi_get_right, MPFR_RNDU); }

private:
    double end(int (*get)(mpfr_ptr, mpfi_srcptr), mpfr_rnd_t rounding) const
    {
        mp_limb_t digits[limbs];
        mpfr_t e;
        mpfr_custom_init(digits, precision);
        mpfr_custom_init_set(e, MPFR_ZERO_KIND, 0, precision, digits);
        get(e, v_mb);
        return mpfr_get_d(e, rounding);
    }
    static constexpr std::size_t limbs = (precision + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
    mp_limb_t limbs_mb[2][limbs];
    mpfi_t v_mb;
};

#define CHECK_INTERVAL_OPERATOR(op, function)                                 \
    inline interval_tp operator op(const interval_tp& a, const interval_tp& b) \
    {                                                                         \
        interval_tp r;                                                        \
        function(r.get(), a.get(), b.get());                                  \
        return r;                                                             \
    }
CHECK_INTERVAL_OPERATOR(+, mpfi_add)
CHECK_INTERVAL_OPERATOR(-, mpfi_sub)
CHECK_INTERVAL_OPERATOR(*, mpfi_mul)
CHECK_INTERVAL_OPERATOR(/, mpfi_div)
#undef CHECK_INTERVAL_OPERATOR

inline interval_tp operator-(const interval_tp& a)
{
    interval_tp r;
    mpfi_neg(r.get(), a.get());
    return r;
}
inline interval_tp square(const interval_tp& a)
{
    interval_tp r;
    mpfi_sqr(r.get(), a.get());
    return r;
}
// The square root of the interval's part at or above 0 (which is all of it
// where the root is taken of a sum of squares).
inline interval_tp square_root(const interval_tp& a)
{
    interval_tp r;
    mpfi_intersect(r.get(), a.get(), interval_tp::hull(0.0, INFINITY).get());
    mpfi_sqrt(r.get(), r.get());
    return r;
}
inline interval_tp intersection(const interval_tp& a, const interval_tp& b)
{
    interval_tp r;
    mpfi_intersect(r.get(), a.get(), b.get());
    return mpfi_is_empty(r.get()) ? a : r;
}
// The quotient a / b clipped to [least, 1], or that range where b may
// vanish: for a quotient known to lie in it.
inline interval_tp unit_quotient(const interval_tp& a, const interval_tp& b, double least = -1)
{
    const interval_tp range = interval_tp::hull(least, 1.0);
    if (mpfi_has_zero(b.get()))
        return range;
    return intersection(a / b, range);
}

constexpr std::size_t n_angles = 4;

struct jet_tp {
    interval_tp v;
    std::array<interval_tp, n_angles> d;  // zero for a constant
    bool has_d = false;               // false: a value alone (at a point)
};

inline jet_tp constant(const interval_tp& c) { return {c, {}, false}; }

inline jet_tp operator+(const jet_tp& a, const jet_tp& b)
{
    jet_tp r{a.v + b.v, {}, a.has_d || b.has_d};
    if (r.has_d)
        for (std::size_t j = 0; j < n_angles; ++j)
            r.d[j] = a.d[j] + b.d[j];
    return r;
}
inline jet_tp operator-(const jet_tp& a, const jet_tp& b)
{
    jet_tp r{a.v - b.v, {}, a.has_d || b.has_d};
    if (r.has_d)
        for (std::size_t j = 0; j < n_angles; ++j)
            r.d[j] = a.d[j] - b.d[j];
    return r;
}
inline jet_tp operator*(const jet_tp& a, const jet_tp& b)
{
    jet_tp r{a.v * b.v, {}, a.has_d || b.has_d};
    if (r.has_d)
        for (std::size_t j = 0; j < n_angles; ++j)
            r.d[j] = a.d[j] * b.v + a.v * b.d[j];
    return r;
}
inline jet_tp operator*(const interval_tp& c, const jet_tp& a)
{
    jet_tp r{c * a.v, {}, a.has_d};
    if (r.has_d)
        for (std::size_t j = 0; j < n_angles; ++j)
            r.d[j] = c * a.d[j];
    return r;
}
inline jet_tp square(const jet_tp& a)
{
    jet_tp r{square(a.v), {}, a.has_d};
    if (r.has_d)
        for (std::size_t j = 0; j < n_angles; ++j)
            r.d[j] = interval_tp(2) * a.v * a.d[j];
    return r;
}
}  // namespace check
