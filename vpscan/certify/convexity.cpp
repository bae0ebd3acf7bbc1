/*
 * Builds a function G for one bin and uses its convexity on small boxes to turn a tangent plane
 * into a lower bound on s*. for_bin works in plain floating point: it tries pairs of lambda and
 * mu, reads the eigenvalues of G's Hessian at the refined point and keeps a pair with a scaling
 * matrix Q. convex_over and tangent_bound then take these as exact numbers in interval arithmetic,
 * so rounding in for_bin can loosen a bound but not falsify it. A tangent_bound holds only for a
 * box that convex_over accepted.
 */
#include "vpscan/certify/convexity.h"

#include "vpscan/model/reduced-problem.h"

#include <algorithm>
#include <cmath>

namespace certify {

using ld = long double;

matrix_tp hessian_of_G(const second_order_point_tp& at, ld lambda, ld mu, ld v_lo, ld v_hi)
{
    // The derivative of G's two added terms by vp; their second derivative, 2 mu, gives the
    // gradient product below.
    const ld along = lambda + mu * (2 * at.vp.v - v_hi - v_lo);
    matrix_tp m{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            m[i][j] = at.s.hessian(i, j) + along * at.vp.hessian(i, j) + 2 * mu * at.vp.g[i] * at.vp.g[j];
    return m;
}

// Cyclic Jacobi rotations until the off-diagonal part is negligible.
eigen_tp eigen_of(matrix_tp a)
{
    eigen_tp r{};
    for (std::size_t i = 0; i < 4; ++i)
        r.vectors[i][i] = 1;
    for (int sweep = 0; sweep < 50; ++sweep) {
        ld off = 0, scale = 0;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                (i == j ? scale : off) += a[i][j] * a[i][j];
        // Both sums are of squares, so this is about 1e-18 relative in size. The negated test also
        // ends the loop on a zero matrix or a NaN.
        if (!(off > 1e-36L * scale))
            break;
        for (std::size_t p = 0; p < 3; ++p)
            for (std::size_t q = p + 1; q < 4; ++q) {
                if (a[p][q] == 0)
                    continue;
                // t is the smaller root of t^2 + 2 theta t - 1 = 0, so the rotation is at most 45
                // degrees. For the block 2, 1; 1, 2: theta = 0, t = 1, and the diagonal becomes 1
                // and 3.
                const ld theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const ld t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const ld c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (std::size_t k = 0; k < 4; ++k) {  // columns p, q
                    const ld kp = a[k][p], kq = a[k][q];
                    a[k][p] = c * kp - s * kq;
                    a[k][q] = s * kp + c * kq;
                }
                for (std::size_t k = 0; k < 4; ++k) {  // rows p, q
                    const ld pk = a[p][k], qk = a[q][k];
                    a[p][k] = c * pk - s * qk;
                    a[q][k] = s * pk + c * qk;
                }
                // Only columns turn here, which keeps column k the eigenvector of a[k][k]; the
                // values come out unsorted.
                for (std::size_t k = 0; k < 4; ++k) {
                    const ld kp = r.vectors[k][p], kq = r.vectors[k][q];
                    r.vectors[k][p] = c * kp - s * kq;
                    r.vectors[k][q] = s * kp + c * kq;
                }
            }
    }
    for (std::size_t i = 0; i < 4; ++i)
        r.values[i] = a[i][i];
    return r;
}

point_tp fundamental_image(point_tp u)
{
    const double right = model::right_angle;
    if (u[0] > u[1])  // a and b swapped
        u = {u[1], u[0], right - u[2], right - u[3]};
    // Keeps the order made above: (0.9, 1.2) becomes about (0.371, 0.671).
    if (u[0] + u[1] > right)  // both maps
        u = {right - u[1], right - u[0], right - u[3], right - u[2]};
    for (double& angle : u)
        angle = std::clamp(angle, 0.0, right);
    return u;
}

std::optional<convexity_tp> convexity_tp::for_bin(const point_tp& x0, double lambda_star, double v_lo, double v_hi)
{
    const double width = v_hi - v_lo;
    if (!(lambda_star > 0) || !(width > 0))
        return std::nullopt;
    const second_order_point_tp at = second_order_at(x0);
    const double mu_most = lambda_star / width;
    const auto smallest_eigenvalue = [&](double mu, double lambda) {
        const eigen_tp e = eigen_of(hessian_of_G(at, lambda, mu, v_lo, v_hi));
        return *std::min_element(e.values.begin(), e.values.end());
    };
    // Lambda falls as mu grows: with lambda_star 0.4 and width 0.1, mu = 4, 2, 1 give lambda 0,
    // 0.2, 0.3. The max keeps a rounding from making it negative.
    const auto lambda_for = [&](double mu) { return std::max(0.0, lambda_star - mu * width); };
    ld best = -INFINITY;
    for (int k = 0; k <= 60; ++k) {
        const double mu = std::ldexp(mu_most, -k);
        best = std::max(best, smallest_eigenvalue(mu, lambda_for(mu)));
    }
    if (!(best > 0))
        return std::nullopt;
    convexity_tp c;
    c.x0_mb = x0;
    c.v_lo_mb = v_lo;
    c.v_hi_mb = v_hi;
    // Runs from the least mu upwards. The mu that gave best passes at the latest, so mu_mb is
    // always set.
    for (int k = 60; k >= 0; --k) {
        const double mu = std::ldexp(mu_most, -k);
        if (smallest_eigenvalue(mu, lambda_for(mu)) >= best / 2) {
            c.mu_mb = mu;
            break;
        }
    }
    c.lambda_mb = lambda_for(c.mu_mb);
    const eigen_tp e = eigen_of(hessian_of_G(at, c.lambda_mb, c.mu_mb, v_lo, v_hi));
    for (std::size_t k = 0; k < 4; ++k) {
        // An eigenvalue of 4 scales its column by 1/2, which brings it to 1 in Q^T H Q.
        const ld scale = 1 / std::sqrt(std::max(e.values[k], best / 2));
        for (std::size_t i = 0; i < 4; ++i)
            c.Q_mb[i][k] = static_cast<double>(e.vectors[i][k] * scale);
    }
    return c;
}

bool convexity_tp::convex_over(const box_sin_cos_tp& ranges, interval_tp vp) const
{
    const second_order_tp j = enclose_second_order(ranges);
    // False means not proven, not that G fails to be convex.
    if (!is_finite(j.s) || !is_finite(j.vp))
        return false;
    const interval_tp l = interval_tp::point(lambda_mb), m = interval_tp::point(mu_mb);
    const interval_tp v_sum = interval_tp::point(v_hi_mb) + interval_tp::point(v_lo_mb);
    // Both intervals hold the true vp, so their intersection does too and is no wider.
    const interval_tp along = l + m * (times_power_of_two(intersect(vp, j.vp.v), 2) - v_sum);
    // H = H(s*) + along H(vp), then Q^T H Q, then the rank-one part.
    std::array<std::array<interval_tp, 4>, 4> H, HQ, K;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = 0; k <= i; ++k)
            H[i][k] = H[k][i] = j.s.hessian(i, k) + along * j.vp.hessian(i, k);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t l_ = 0; l_ < 4; ++l_) {
            interval_tp sum{0, 0};
            for (std::size_t k = 0; k < 4; ++k)
                sum = sum + H[i][k] * interval_tp::point(Q_mb[k][l_]);
            HQ[i][l_] = sum;
        }
    std::array<interval_tp, 4> w;
    for (std::size_t k = 0; k < 4; ++k) {
        interval_tp sum{0, 0};
        for (std::size_t i = 0; i < 4; ++i)
            sum = sum + interval_tp::point(Q_mb[i][k]) * j.vp.g[i];
        w[k] = sum;
    }
    const interval_tp two_mu = times_power_of_two(m, 2);
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t l_ = 0; l_ < 4; ++l_) {
            interval_tp sum{0, 0};
            for (std::size_t i = 0; i < 4; ++i)
                sum = sum + interval_tp::point(Q_mb[i][k]) * HQ[i][l_];
            // On the diagonal both factors are the same number: for w in [-1, 2] a product gives
            // [-2, 4], the square [0, 4].
            K[k][l_] = sum + two_mu * (k == l_ ? square(w[k]) : w[k] * w[l_]);
        }
    for (std::size_t k = 0; k < 4; ++k) {
        interval_tp off{0, 0};
        for (std::size_t l_ = 0; l_ < 4; ++l_)
            if (l_ != k)
                off = off + interval_tp::point(magnitude(K[k][l_]));
        if (!(K[k][k].lo > off.hi))
            return false;
    }
    return true;
}

double convexity_tp::tangent_bound(const box_tp& box, const point_tp& p) const
{
    box_tp at;
    for (std::size_t j = 0; j < 4; ++j)
        at[j] = interval_tp::point(p[j]);
    const enclosure_tp e = enclose(at);
    const interval_tp l = interval_tp::point(lambda_mb), m = interval_tp::point(mu_mb);
    const interval_tp above = e.vp - interval_tp::point(v_hi_mb), below = e.vp - interval_tp::point(v_lo_mb);
    interval_tp sum = e.s + l * above + m * (above * below);
    // The derivative of above * below by vp is their sum.
    const interval_tp along = l + m * (above + below);
    for (std::size_t j = 0; j < 4; ++j)
        sum = sum + (e.ds[j] + along * e.dvp[j]) * (box[j] - at[j]);
    return sum.lo;
}

}  // namespace certify
