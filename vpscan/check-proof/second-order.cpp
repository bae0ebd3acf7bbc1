#include "vpscan/check-proof/second-order.h"

namespace check {

// The test: with M the midpoint matrix and M = L L^T (Cholesky, long
// double), W = L^-1 rounded to doubles (lower triangular with a positive
// diagonal, so nonsingular; nothing else rests on it) brings the interval
// matrix to K = W S W^T + c (W g)(W g)^T, near the identity. Where K is
// strictly diagonally dominant with a positive diagonal (Gershgorin, in
// intervals), every symmetric matrix in K is positive definite, hence every
// one in S + c g g^T (congruence by W, and inclusion monotony).
bool positive_definite(const std::array<interval_tp, 10>& S, const std::array<interval_tp, n_angles>& g,
                       const interval_tp& c)
{
    using ld = long double;
    const auto mid = [](const interval_tp& a) { return (static_cast<ld>(a.lower()) + a.upper()) / 2; };
    ld L[n_angles][n_angles] = {};
    double W[n_angles][n_angles] = {};
    for (std::size_t j = 0; j < n_angles; ++j)
        for (std::size_t i = j; i < n_angles; ++i) {
            ld sum = mid(S[at(i, j)]) + mid(c) * mid(g[i]) * mid(g[j]);
            for (std::size_t k = 0; k < j; ++k)
                sum -= L[i][k] * L[j][k];
            if (i == j && !(sum > 0))
                return false;
            L[i][j] = i == j ? std::sqrt(sum) : sum / L[j][j];
        }
    for (std::size_t i = 0; i < n_angles; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            ld sum = 0;
            for (std::size_t k = j; k < i; ++k)
                sum += L[i][k] * W[k][j];
            W[i][j] = static_cast<double>(i == j ? 1 / L[i][i] : -sum / L[i][i]);
            if (!std::isfinite(W[i][j]))
                return false;
        }
    std::array<interval_tp, n_angles> Wg;
    std::array<std::array<interval_tp, n_angles>, n_angles> SW;  // S W^T
    for (std::size_t k = 0; k < n_angles; ++k)
        for (std::size_t i = 0; i < n_angles; ++i) {
            Wg[k] = Wg[k] + interval_tp(W[k][i]) * g[i];
            for (std::size_t j = 0; j < n_angles; ++j)
                SW[i][k] = SW[i][k] + S[at(i, j)] * interval_tp(W[k][j]);
        }
    for (std::size_t k = 0; k < n_angles; ++k) {
        interval_tp diagonal, off;
        for (std::size_t l = 0; l < n_angles; ++l) {
            interval_tp K = c * (k == l ? square(Wg[k]) : Wg[k] * Wg[l]);
            for (std::size_t i = 0; i < n_angles; ++i)
                K = K + interval_tp(W[k][i]) * SW[i][l];
            if (k == l)
                diagonal = K;
            else
                off = off + interval_tp(magnitude(K).upper());
        }
        if (!(diagonal.lower() > off.upper()))
            return false;
    }
    return true;
}

bool convex_over(const point_tp& lo, const point_tp& hi, double lambda, double mu, const interval_tp& v_lo,
                 const interval_tp& v_hi, int halvings)
{
    const box_tp box{lo, hi};
    const point_tp c = centre(box);
    const second_order_tp f = second_order_over(lo, hi);
    if (f.smooth) {
        // vp's range by the mean-value form too: the natural one, wide by
        // the formulas' dependencies, would widen H(G) by mu times it.
        const interval_tp vp = intersection(mean_value(figures_over(c, c, false).vp.v, f.vp.d, box, c), f.vp.v);
        const interval_tp along = interval_tp(lambda) + interval_tp(mu) * (interval_tp(2) * vp - v_hi - v_lo);
        std::array<interval_tp, 10> S;
        for (std::size_t k = 0; k < S.size(); ++k)
            S[k] = f.s.H[k] + along * f.vp.H[k];
        if (positive_definite(S, f.vp.d, interval_tp(2 * mu)))
            return true;
    }
    if (halvings == 0)
        return false;
    std::size_t j = 0;  // the widest side
    for (std::size_t i = 1; i < n_angles; ++i)
        if (hi[i] - lo[i] > hi[j] - lo[j])
            j = i;
    const std::array<box_tp, 2> half = halves(box, j, c[j]);
    return convex_over(half[0].lo, half[0].hi, lambda, mu, v_lo, v_hi, halvings - 1)
           && convex_over(half[1].lo, half[1].hi, lambda, mu, v_lo, v_hi, halvings - 1);
}

std::optional<interval_tp> second_order_form(const point_tp& lo, const point_tp& hi, const point_tp& c,
                                             const interval_tp& lambda)
{
    const second_order_tp f = second_order_over(lo, hi);
    if (!f.smooth)
        return std::nullopt;
    const figures_tp centre = figures_over(c, c, true);
    std::array<interval_tp, n_angles> R, dF;
    for (std::size_t j = 0; j < n_angles; ++j) {
        R[j] = interval_tp::hull(lo[j], hi[j]) - interval_tp(c[j]);
        dF[j] = centre.s.d[j] + lambda * centre.vp.d[j];
    }
    interval_tp sum = mean_value(centre.s.v + lambda * centre.vp.v, dF, {lo, hi}, c);
    for (std::size_t j = 0; j < n_angles; ++j)
        for (std::size_t k = 0; k <= j; ++k) {
            const interval_tp H = f.s.H[at(j, k)] + lambda * f.vp.H[at(j, k)];
            sum = sum + (j == k ? interval_tp(0.5) * (H * square(R[j])) : H * (R[j] * R[k]));
        }
    return sum;
}

// Along the segment from u to its projection u' (theta_a, theta_b both
// their mean, phi_0, phi_1 likewise), u - u' = (p, -p, q, -q) / 2, so
// f(tau) = s*(u' + tau (u - u')) has f'' = (p^2 D_pp + 2 p q D_pq + q^2 D_qq) / 4
// with D_pp = H_aa - 2 H_ab + H_bb, D_qq = H_00 - 2 H_01 + H_11 and
// D_pq = H_a0 - H_a1 - H_b0 + H_b1, s*'s Hessian anywhere on the segment,
// which lies in the hull.
bool convex_across_surface(const point_tp& lo, const point_tp& hi)
{
    point_tp hull_lo = lo, hull_hi = hi;
    const interval_tp half(0.5), two(2);
    for (std::size_t j = 0; j < n_angles; ++j) {
        hull_lo[j] = std::fmin(lo[j], (half * (interval_tp(lo[j]) + interval_tp(lo[j ^ 1]))).lower());
        hull_hi[j] = std::fmax(hi[j], (half * (interval_tp(hi[j]) + interval_tp(hi[j ^ 1]))).upper());
    }
    const second_order_tp f = second_order_over(hull_lo, hull_hi);
    const auto& H = f.s.H;
    const interval_tp D_pp = H[at(0, 0)] - two * H[at(0, 1)] + H[at(1, 1)];
    const interval_tp D_qq = H[at(2, 2)] - two * H[at(2, 3)] + H[at(3, 3)];
    const interval_tp D_pq = H[at(0, 2)] - H[at(0, 3)] - H[at(1, 2)] + H[at(1, 3)];
    return f.smooth && D_pp.lower() > 0 && (D_pp * D_qq - square(D_pq)).lower() > 0;
}

}  // namespace check
