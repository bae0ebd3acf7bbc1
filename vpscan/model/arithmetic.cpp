#include "vpscan/model/arithmetic.h"

#include "vpscan/model/branch-terms.h"

#include <cmath>
#include <utility>

namespace model {

std::optional<arithmetic_tp> arithmetic_named(std::string_view name)
{
    if (name == "compatible" || name == "specified")
        return arithmetic_tp::compatible;
    if (name == "accurate")
        return arithmetic_tp::accurate;
    return std::nullopt;
}

double compatible_error_estimate(std::int32_t n_steps)
{
    const std::int32_t n = n_steps - 1;
    long double largest = 0;
    // Branch 1 of the pairs nearest to a_0 = b_0 = 0, both ways round, where
    // the factor is largest: it falls as |d|^-3, about (i_a_0 + i_b_0)^-3.
    for (std::int32_t a = 0; a <= n && a < 8; ++a)
        for (std::int32_t b = a + 1; b <= n && b <= a + 2; ++b) {
            if (b == n)
                continue;  // a zero amplitude: the rule a_zero or b_zero, no logarithm
            const double x = complement_root(a, n), y = complement_root(b, n);
            for (const auto& [p, q] : {std::pair{x, y}, std::pair{y, x}}) {
                const long double P = p, Q = q;
                const long double d = (P - Q) * (P + Q);
                const long double factor = 2 * (P * P) * (P * P) * (Q * Q) * (Q * Q) / std::fabs(d * d * d);
                // The quotient's rounding to double, as the logarithm sees it
                // (relative; the extended quotient is within 2^-64 of the exact one).
                const long double quotient = P / Q;
                const long double rounding = std::fabs(static_cast<double>(quotient) - quotient) / quotient;
                largest = std::fmax(largest, factor * rounding);
            }
        }
    return static_cast<double>(largest);
}

}  // namespace model
