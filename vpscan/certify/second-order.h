// s* and vp of the reduced problem with their gradients and Hessians in the
// four angles, as second-order jets (jet.h): over a box in intervals (every
// component holds its exact value at every point of the box), and at a
// point in long double (to choose the multipliers and the congruence of the
// convexity test; nothing proven rests on it). Both are the model's reduced
// problem (model/reduced-problem-inl.h) instantiated in jets, P_m in the
// form the interval enclosures share (model::P_and_T_parts):
//   x, y = sin or cos of theta_a, theta_b; z = sin^2 phi, r = sin phi cos phi,
//   P = sigma / 6 + d (2z - 1) / 4 + (1 - 6 r^2) sigma h(d / sigma),
//   T = t^2 / (2 sigma), t = z x^2 + (1 - z) y^2,
//   A, B, C as there, R = sqrt(B^2 + C^2),
//   s* = 1/3 + P - (A + (B + R) / 2) / 3,  vp = P - T,
// with h, h' and h'' at e's value (their ranges over e's range for
// intervals, enclosures.h); each branch in jets of its three angles. Where
// sigma or R may vanish, or e reaches +-1 (h'' is infinite there), the
// interval jets are infinite: no Hessian.
#pragma once

#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/jet.h"
#include "vpscan/model/reduced-problem.h"

namespace certify {

template <typename T>
struct second_order_of_tp {
    jet_tp<T, 4> s, vp;
};
using second_order_tp = second_order_of_tp<interval_tp>;
using second_order_point_tp = second_order_of_tp<long double>;

second_order_tp enclose_second_order(const box_sin_cos_tp& ranges);
second_order_tp enclose_second_order(const box_tp& box);
second_order_point_tp second_order_at(const model::angles_tp& u);

// Every component finite.
bool is_finite(const jet_tp<interval_tp, 4>& jet);

}  // namespace certify
