// A second-order (Taylor) lower bound of F = s* + lambda vp over a box X,
// for boxes near the minimiser, where the first-order forms lose most: their
// interval gradient over X is some ten times |X| wide (the formulas'
// dependencies), so their loss grows like 10 |X|^2 whatever F's curvature.
// With c the centre and r = u - c, Taylor's theorem with the Lagrange
// remainder along the segment from c to u (inside X) gives
//   F(u) = F(c) + grad F(c) . r + 1/2 r^T H_F(xi) r,   xi in X,
// where F is twice differentiable on X (the interval jets finite), so
//   F(X) is within [F(c)] + sum_j [dF/du_j(c)] R_j
//                 + sum_j 1/2 [H_jj(X)] R_j^2 + sum_{j<k} [H_jk(X)] R_j R_k,
// R = X - c, the gradient at the point c (enclosures.h) and the Hessian over
// X (second-order.h), each term an interval holding its exact value. The
// gradient term is exact at c, and the Hessian term is only quadratic in
// |X|: near the minimiser the bound stays within a small fraction of F's
// rise over the box.
#pragma once

#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/second-order.h"

namespace certify {

// Its first two terms, from the enclosures at the centre (a point box) and
// the box's offsets R = X - c. The Hessian term's lower end is never above
// 0 (every R_j^2 and R_j R_k holds 0), and this one's is at most F(c)'s
// (every R_j holds 0), so the whole form reaches no further than F(c) and
// this part: a caller may look at those before it makes the jets.
interval_tp linear_part(const enclosure_tp& at_centre, const box_tp& offset, double lambda);

// The form above, from the enclosures at the centre (a point box), the jets
// over the box and the box's offsets R = X - c; the whole line where the
// jets are infinite (F not known twice differentiable on X).
interval_tp taylor_form(const enclosure_tp& at_centre, const second_order_tp& over, const box_tp& offset,
                        double lambda);

}  // namespace certify
