// An MPFR number with arithmetic operators, for oracles written as formulas.
#pragma once

#include <mpfr.h>

#include <utility>

namespace mpfr_number {

// Wraps MPFR's three-address calls in a value type, so that an oracle can be written as an
// ordinary formula. Each operator or function rounds its result to nearest at 512 bits, so 1 +
// 2^-100, which needs 101 bits, is held exactly. Rounding down to long double happens in value(),
// so subtract close numbers before calling it.
inline constexpr mpfr_prec_t precision = 512;

class number_tp {
public:
    // mpfr_init2 leaves the value NaN until something is stored.
    number_tp() { mpfr_init2(v_mb, precision); }
    // A long double argument would first be rounded to double; of_long_double keeps its bits.
    number_tp(double x) : number_tp() { mpfr_set_d(v_mb, x, MPFR_RNDN); }  // NOLINT: implicit by design
    number_tp(const number_tp& o) : number_tp() { mpfr_set(v_mb, o.v_mb, MPFR_RNDN); }
    // Both sides already have the same precision, so the copy is exact and self-assignment does no
    // harm.
    number_tp& operator=(const number_tp& o)
    {
        mpfr_set(v_mb, o.v_mb, MPFR_RNDN);
        return *this;
    }
    ~number_tp() { mpfr_clear(v_mb); }
    mpfr_ptr get() { return v_mb; }
    mpfr_srcptr get() const { return v_mb; }
    long double value() const { return mpfr_get_ld(v_mb, MPFR_RNDN); }

private:
    mpfr_t v_mb;
};

template <int (*operation)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)>
number_tp binary(const number_tp& a, const number_tp& b)
{
    number_tp r;
    operation(r.get(), a.get(), b.get(), MPFR_RNDN);
    return r;
}
inline number_tp operator+(const number_tp& a, const number_tp& b) { return binary<mpfr_add>(a, b); }
inline number_tp operator-(const number_tp& a, const number_tp& b) { return binary<mpfr_sub>(a, b); }
inline number_tp operator*(const number_tp& a, const number_tp& b) { return binary<mpfr_mul>(a, b); }
inline number_tp operator/(const number_tp& a, const number_tp& b) { return binary<mpfr_div>(a, b); }
// Zero gives +0, not -0, because 0 - 0 rounds to +0 here.
inline number_tp operator-(const number_tp& a) { return number_tp(0.0) - a; }

template <int (*operation)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)>
number_tp unary(const number_tp& a)
{
    number_tp r;
    operation(r.get(), a.get(), MPFR_RNDN);
    return r;
}
inline number_tp of_long_double(long double x)
{
    number_tp r;
    mpfr_set_ld(r.get(), x, MPFR_RNDN);  // exact
    return r;
}
inline number_tp asin(const number_tp& a) { return unary<mpfr_asin>(a); }
inline number_tp sqrt(const number_tp& a) { return unary<mpfr_sqrt>(a); }
inline number_tp log(const number_tp& a) { return unary<mpfr_log>(a); }
inline number_tp sin(const number_tp& a) { return unary<mpfr_sin>(a); }
inline number_tp cos(const number_tp& a) { return unary<mpfr_cos>(a); }

}  // namespace mpfr_number
