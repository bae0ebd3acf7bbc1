/*
 * Encloses the Hessian of s* over the box widened to hold its projection, then tests the 2 x 2
 * form across the surface; false means not proven, never that s* is negative.
 */
#include "vpscan/certify/surface.h"

#include "vpscan/certify/second-order.h"

#include <algorithm>

namespace certify {

namespace {
interval_tp hull(interval_tp a, interval_tp b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }
}  // namespace

box_tp surface_hull(const box_tp& box)
{
    // With theta_a in [0.2, 0.4] and theta_b in [0.3, 0.5], theta is [0.25, 0.45] and the sides
    // grow to [0.2, 0.45] and [0.25, 0.5].
    const interval_tp theta = times_power_of_two(box[0] + box[1], 0.5);
    const interval_tp phi = times_power_of_two(box[2] + box[3], 0.5);
    return {hull(box[0], theta), hull(box[1], theta), hull(box[2], phi), hull(box[3], phi)};
}

bool nonnegative_across_surface(const box_tp& box)
{
    const second_order_tp j = enclose_second_order(surface_hull(box));
    if (!is_finite(j.s))
        return false;
    const auto H = [&](std::size_t a, std::size_t b) { return j.s.hessian(a, b); };
    const interval_tp D_pp = H(0, 0) - times_power_of_two(H(0, 1), 2) + H(1, 1);
    const interval_tp D_qq = H(2, 2) - times_power_of_two(H(2, 3), 2) + H(3, 3);
    const interval_tp D_pq = H(0, 2) - H(0, 3) - H(1, 2) + H(1, 3);
    // Both leading minors positive make the form definite, so D_qq needs no test.
    return D_pp.lo > 0 && (D_pp * D_qq - square(D_pq)).lo > 0;
}

}  // namespace certify
