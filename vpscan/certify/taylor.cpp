/*
 * Sums Taylor's terms in intervals: the value and gradient at the centre come from linear_part, to
 * which taylor_form adds the Hessian over the whole box.
 */
#include "vpscan/certify/taylor.h"

#include <limits>

namespace certify {

interval_tp linear_part(const enclosure_tp& at_centre, const box_tp& offset, double lambda)
{
    const interval_tp l = interval_tp::point(lambda);
    interval_tp sum = at_centre.s + l * at_centre.vp;
    for (std::size_t j = 0; j < 4; ++j)
        sum = sum + (at_centre.ds[j] + l * at_centre.dvp[j]) * offset[j];
    return sum;
}

interval_tp taylor_form(const enclosure_tp& at_centre, const second_order_tp& over, const box_tp& offset,
                        double lambda)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Both jets must be finite, even when lambda is 0; otherwise the lower end is -infinity, which
    // proves no bound.
    if (!is_finite(over.s) || !is_finite(over.vp))
        return {-infinity, infinity};
    const interval_tp l = interval_tp::point(lambda);
    interval_tp sum = linear_part(at_centre, offset, lambda);
    // The Hessian is symmetric, so k <= j takes each pair once: the equal halves of H_jk and H_kj
    // add up to one whole product, and only the diagonal keeps its 1/2.
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t k = 0; k <= j; ++k) {
            const interval_tp H = over.s.hessian(j, k) + l * over.vp.hessian(j, k);
            // R_j^2 by square (never below 0), halved exactly.
            sum = sum + (j == k ? times_power_of_two(H * square(offset[j]), 0.5) : H * (offset[j] * offset[k]));
        }
    return sum;
}

}  // namespace certify
