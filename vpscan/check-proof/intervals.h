// MPFI's intervals (MPFR's endpoints, rounded outward) with operators, each
// MPFI's own.
#pragma once

#include <mpfi.h>

#include <array>
#include <cmath>

namespace check {

inline constexpr mpfr_prec_t precision = 64;

// The endpoints' digits live in the object itself (MPFR's custom
// interface), so that the many temporaries of the formulas cost no
// allocation; such an interval is never passed to mpfi_clear.
class interval_tp {
public:
    interval_tp()  // 0
    {
        for (int i = 0; i < 2; ++i)
            mpfr_custom_init(limbs_mb[i], precision);
        mpfr_custom_init_set(&v_mb->left, MPFR_ZERO_KIND, 0, precision, limbs_mb[0]);
        mpfr_custom_init_set(&v_mb->right, MPFR_ZERO_KIND, 0, precision, limbs_mb[1]);
    }
    interval_tp(double x) : interval_tp() { mpfi_set_d(v_mb, x); }  // exact
    interval_tp(const interval_tp& o) : interval_tp() { mpfi_set(v_mb, o.v_mb); }
    interval_tp& operator=(const interval_tp& o) { return mpfi_set(v_mb, o.v_mb), *this; }
    mpfi_ptr get() { return v_mb; }
    mpfi_srcptr get() const { return v_mb; }

    // Every number from lo's to hi's.
    static interval_tp hull(const interval_tp& lo, const interval_tp& hi);
    // The least double at most every number of it, the largest at least
    // every one (NaN for an interval of NaN, which no comparison passes).
    double lower() const { return mpfr_get_d(&v_mb->left, MPFR_RNDD); }
    double upper() const { return mpfr_get_d(&v_mb->right, MPFR_RNDU); }

private:
    mp_limb_t limbs_mb[2][(precision + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS];
    mpfi_t v_mb;
};

// MPFI's f on the operands, into a new interval.
template <class function_tp, class... operands_tp>
interval_tp apply(function_tp f, const operands_tp&... a)
{
    interval_tp r;
    f(r.get(), a.get()...);
    return r;
}
inline interval_tp interval_tp::hull(const interval_tp& lo, const interval_tp& hi) { return apply(mpfi_union, lo, hi); }
inline interval_tp operator+(const interval_tp& a, const interval_tp& b) { return apply(mpfi_add, a, b); }
inline interval_tp operator-(const interval_tp& a, const interval_tp& b) { return apply(mpfi_sub, a, b); }
inline interval_tp operator*(const interval_tp& a, const interval_tp& b) { return apply(mpfi_mul, a, b); }
inline interval_tp operator/(const interval_tp& a, const interval_tp& b) { return apply(mpfi_div, a, b); }
inline interval_tp operator-(const interval_tp& a) { return apply(mpfi_neg, a); }
inline interval_tp square(const interval_tp& a) { return apply(mpfi_sqr, a); }
inline interval_tp magnitude(const interval_tp& a) { return apply(mpfi_abs, a); }
// a's part shared with b, or a where they are disjoint.
inline interval_tp intersection(const interval_tp& a, const interval_tp& b)
{
    const interval_tp r = apply(mpfi_intersect, a, b);
    return mpfi_is_empty(r.get()) ? a : r;
}
// The square root of the interval's part at or above 0 (which is all of it
// where the root is taken of a sum of squares).
inline interval_tp square_root(const interval_tp& a)
{
    interval_tp r = apply(mpfi_intersect, a, interval_tp::hull(0.0, INFINITY));
    mpfi_sqrt(r.get(), r.get());
    return r;
}
// The quotient a / b clipped to [least, 1], or that range where b may
// vanish: for a quotient known to lie in it.
inline interval_tp unit_quotient(const interval_tp& a, const interval_tp& b, double least = -1)
{
    const interval_tp range = interval_tp::hull(least, 1.0);
    return mpfi_has_zero(b.get()) ? range : intersection(a / b, range);
}

}  // namespace check
