// Why this equals offering every configuration in grid order
// ===========================================================
//
// 1. The store keeps, per bin, the first configuration offered with the least
//    s (s is never NaN on the grid: every square root is taken of a number
//    in [0, 1] and every logarithm of a positive ratio). Offering only a
//    subsequence, in the same order, leaves the same record wherever the
//    subsequence holds the first least-s configuration of each bin; and
//    after any prefix of the grid the state is the same as the literal one.
//
// 2. vp depends on (i_a_0, i_b_0, i_beta_0, i_beta_1) and on the case
//    (equal-index, equal-gamma, crossed) alone, never on the gamma indices.
//    So every "group" of offers that differ only in gamma shares one bin:
//      equal-index, i_b_0 == i_a_0:  all (gamma_0, gamma_1), gamma_1 fastest;
//      equal-gamma, i_b_0 != i_a_0:  gamma_1 = gamma_0;
//      crossed:                      gamma_1 = n - gamma_0 (not gamma_0 = n/2,
//                                    which repeats the equal-gamma offer just
//                                    made and so can never be kept).
//    The equal-gamma and crossed offers of one (beta_0, beta_1) alternate;
//    when both groups fall into the same bin their minima are merged in
//    that alternating order.
//
// 3. Within a group only its first least-s offer can be kept, and only if
//    its s is less than the bin's kept s (a later equal s never displaces).
//    A group whose lower bound on s is at or above the kept s needs no
//    evaluation at all: no offer of it could change the bin.
//
// 4. Every table entry (P_m, the T_m terms, Q_m, s) is computed by the same
//    functions of the same doubles that s_vp_tp uses, so each s and vp here
//    is bit-identical to the record's. The chosen offer itself is built by
//    try_to_store, which keeps the store's own rules in charge.
//
// tests/fast-scan-test.cpp compares this with offer_slice_literally, bin by
// bin and bit for bit.
#include "fast-scan.h"

#include "min-s-vps.h"
#include "s-vp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace {

using ld = long double;
constexpr double infinity = std::numeric_limits<double>::infinity();

// Q_m as a function of w = gamma_m:
//   Q(w) = alpha + beta w + gamma sqrt(w (1 - w)),  gamma = 2 x y sqrt(z (1 - z)) >= 0.
// With w = (1 - cos t) / 2, t in [0, pi], this is
//   alpha + beta / 2 - (beta / 2) cos t + (gamma / 2) sin t,
// whose maximum over the unit interval is alpha + beta / 2 + sqrt(beta^2 + gamma^2) / 2.
struct Q_shape_tp {
    double alpha, beta, gamma;
};

Q_shape_tp Q_shape(double x, double y, double z, ld root_z)
{
    return {2 * y * y * (1 - z) + z * x * x, z * x * x - y * y * (1 - z),
            2 * x * y * static_cast<double>(root_z)};
}

double max_on_unit_interval(const Q_shape_tp& q)
{
    return q.alpha + 0.5 * q.beta + 0.5 * std::sqrt(q.beta * q.beta + q.gamma * q.gamma);
}

// Q_0(w) + Q_1(w) for equal gamma, Q_0(w) + Q_1(1 - w) for crossed gamma.
Q_shape_tp sum_same_w(const Q_shape_tp& q0, const Q_shape_tp& q1)
{
    return {q0.alpha + q1.alpha, q0.beta + q1.beta, q0.gamma + q1.gamma};
}

Q_shape_tp sum_mirrored_w(const Q_shape_tp& q0, const Q_shape_tp& q1)
{
    return {q0.alpha + q1.alpha + q1.beta, q0.beta - q1.beta, q0.gamma + q1.gamma};
}

// Lower bound on the computed s of a group whose summed Q never exceeds
// Q_max: s = 1/3 + P_0 + P_1 - (Q_0 + Q_1) / 3 up to rounding. The computed s
// differs from that expression by less than 1e-15 (a few extended roundings
// of terms below 4, the constant's 2e-17 error, one final rounding), and the
// double evaluation of the bound, of its coefficients and of the roots that Q
// reads by less than 1e-14 more; the grid's w lie inside the unit interval,
// so the continuous maximum covers them. The margin is 10^4 times the sum.
constexpr double bound_margin = 1e-10;

double s_lower_bound(double P_0, double P_1, double Q_max)
{
    return one_third + P_0 + P_1 - Q_max * (1.0 / 3) - bound_margin;
}

// The ratios of the grid 0 ... n and the roots that the record derives from them.
struct grid_tp {
    std::int32_t n;
    std::vector<double> ratio;       // i / n, as stored
    std::vector<ld> root;            // sqrt(u (1 - u)) of that ratio
    std::vector<double> complement;  // sqrt(1 - (i / n)^2)

    explicit grid_tp(std::int32_t n_) : n{n_}
    {
        for (std::int32_t i = 0; i <= n; ++i) {
            ratio.push_back(branch::ratio(i, n));
            root.push_back(branch::root_u_1mu(ratio.back()));
            complement.push_back(branch::complement_root(i, n));
        }
    }
};

// One branch of a configuration at one beta index, all but its gamma.
struct branch_tp {
    double x, y, z;
    ld root_z;
    double P;
    ld minus_T;
    bool T_left_out;
    Q_shape_tp shape;
    double vp_share;  // P - T rounded to double: the branch's share of vp, approximately

    ld Q(const grid_tp& grid, std::int32_t i_gamma) const
    {
        return branch::Q(x, y, z, grid.ratio[static_cast<std::size_t>(i_gamma)], root_z,
                         grid.root[static_cast<std::size_t>(i_gamma)]);
    }
};

std::vector<branch_tp> branch_table(const grid_tp& grid, double x, double y,
                                    branch::P_rule_tp rule, bool T_left_out)
{
    std::vector<branch_tp> table;
    for (std::int32_t i = 0; i <= grid.n; ++i) {
        const double z = grid.ratio[static_cast<std::size_t>(i)];
        const ld root_z = grid.root[static_cast<std::size_t>(i)];
        const double P = branch::P(rule, x, y, z);
        const ld minus_T = T_left_out ? ld{0} : branch::minus_T(x, y, z);
        table.push_back({x, y, z, root_z, P, minus_T, T_left_out, Q_shape(x, y, z, root_z),
                         static_cast<double>(P + minus_T)});
    }
    return table;
}

// The doubles of a branch table that the screen reads, column by column, so
// that the loop over beta_1 runs through contiguous arrays.
struct branch_columns_tp {
    std::vector<double> P, alpha, beta, gamma, vp_share;

    void fill(const std::vector<branch_tp>& table)
    {
        P.clear(), alpha.clear(), beta.clear(), gamma.clear(), vp_share.clear();
        for (const branch_tp& b : table) {
            P.push_back(b.P);
            alpha.push_back(b.shape.alpha);
            beta.push_back(b.shape.beta);
            gamma.push_back(b.shape.gamma);
            vp_share.push_back(b.vp_share);
        }
    }
};

// vp after branch 0, and after both branches, in the record's order.
double vp_after(double vp, const branch_tp& b)
{
    vp = branch::vp_step(vp, b.P);
    return b.T_left_out ? vp : branch::vp_step(vp, b.minus_T);
}

// Q_m of one branch for every (beta, gamma), filled one beta row at a time
// when a group first needs it. The storage is reused from block to block.
class Q_table_tp {
public:
    explicit Q_table_tp(const grid_tp& grid)
        : grid_mb{grid}, size_mb{static_cast<std::size_t>(grid.n) + 1},
          values_mb(size_mb * size_mb), filled_mb(size_mb, false)
    {
    }

    // Starts over for another branch; the table reads it until the next reset.
    void reset(const std::vector<branch_tp>& branches)
    {
        branches_mb = &branches;
        filled_mb.assign(size_mb, false);
    }

    const ld* row(std::int32_t i_beta)
    {
        const auto b = static_cast<std::size_t>(i_beta);
        ld* values = &values_mb[b * size_mb];
        if (!filled_mb[b]) {
            for (std::int32_t g = 0; g <= grid_mb.n; ++g)
                values[g] = (*branches_mb)[b].Q(grid_mb, g);
            filled_mb[b] = true;
        }
        return values;
    }

private:
    const grid_tp& grid_mb;
    const std::vector<branch_tp>* branches_mb = nullptr;
    std::size_t size_mb;
    std::vector<ld> values_mb;
    std::vector<bool> filled_mb;
};

// A cheap first test for a group, in double precision throughout: its vp
// approximated as the sum of the two branches' rounded shares P_m - T_m,
// which lies within 1e-16 of the exact vp (a few roundings of numbers below
// 1/2). Scaled by B - 1 < 2^31 that moves x = vp (B - 1) + 0.5 by less than
// 1e-6, so the exact bin is the approximate one unless x lies within
// edge_margin of a bin edge, and a neighbour at worst: there the test
// compares with the largest kept s of the three bins.
class screen_tp {
public:
    explicit screen_tp(const min_s_vps_tp& store)
        : n_bins_mb{static_cast<std::int32_t>(store.bins_mb.size())},
          scale_mb{static_cast<double>(store.bins_mb.size()) - 1},
          edge_margin_mb{std::max(1e-9, 1e-13 * scale_mb)},
          kept_s_mb(store.bins_mb.size(), infinity), nearby_max_mb(store.bins_mb.size() + 2)
    {
        for (std::int32_t k = 0; k < n_bins_mb; ++k)
            if (const s_vp_tp* kept = store.bins_mb[static_cast<std::size_t>(k)].get())
                kept_s_mb[static_cast<std::size_t>(k)] = beatable_as(kept->s_mb);
        for (std::int32_t j = -1; j <= n_bins_mb; ++j)
            refresh(j);
    }

    // s of the record bin k now holds.
    void set_kept(std::int32_t k, double s)
    {
        kept_s_mb[static_cast<std::size_t>(k)] = beatable_as(s);
        for (std::int32_t j = k - 1; j <= k + 1; ++j)
            refresh(j);
    }

    double kept(std::int32_t k) const { return kept_s_mb[static_cast<std::size_t>(k)]; }

    // x = vp (B - 1) + 0.5, whose integer part is the bin.
    double scaled(double vp_approx) const { return vp_approx * scale_mb + 0.5; }

    // False when no offer of a group with about this scaled vp and an s of at
    // least s_bound could displace a kept record. Offers outside every bin
    // are dropped by the store, so bins beyond the ends count as unbeatable.
    bool may_improve_at(double x, double s_bound) const
    {
        std::int32_t k = -1;
        if (x >= n_bins_mb) {
            k = n_bins_mb;
        } else if (x >= 0) {
            k = static_cast<std::int32_t>(x);
            const double from_edge = x - k;
            if (from_edge > edge_margin_mb && from_edge < 1 - edge_margin_mb)
                return s_bound < kept_s_mb[static_cast<std::size_t>(k)];
        }
        return s_bound < nearby_max_mb[static_cast<std::size_t>(k + 1)];
    }

private:
    // Every offer displaces a NaN: to the bounds it is as weak as an empty bin.
    static double beatable_as(double s) { return std::isnan(s) ? infinity : s; }

    void refresh(std::int32_t j)
    {
        if (j < -1 || j > n_bins_mb)
            return;
        double m = -infinity;
        for (std::int32_t i = std::max(j - 1, 0); i <= std::min(j + 1, n_bins_mb - 1); ++i)
            m = std::max(m, kept_s_mb[static_cast<std::size_t>(i)]);
        nearby_max_mb[static_cast<std::size_t>(j + 1)] = m;
    }

    std::int32_t n_bins_mb;
    double scale_mb;
    double edge_margin_mb;
    std::vector<double> kept_s_mb;
    // Entry k + 1: the largest kept s of bins k - 1, k, k + 1, for k = -1 ... B.
    std::vector<double> nearby_max_mb;
};

// The first least s of a group, with its gamma_0.
struct group_min_tp {
    double s;
    std::int32_t i_gamma_0;
};

class slice_scanner_tp {
public:
    slice_scanner_tp(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0)
        : store_mb{store}, grid_mb{n_steps - 1}, i_a_0_mb{i_a_0}, screen_mb{store},
          Q_0_mb{grid_mb}, Q_1_mb{grid_mb}, Q_crossed_mb{grid_mb},
          x_equal_mb(static_cast<std::size_t>(n_steps)), x_crossed_mb(x_equal_mb.size()),
          bound_equal_mb(x_equal_mb.size()), bound_crossed_mb(x_equal_mb.size())
    {
    }

    void run()
    {
        for (std::int32_t i_b_0 = 0; i_b_0 <= grid_mb.n; ++i_b_0) {
            if (i_b_0 == i_a_0_mb)
                scan_equal_index();
            else
                scan_two_amplitudes(i_b_0);
        }
    }

private:
    min_s_vps_tp& store_mb;
    const grid_tp grid_mb;
    const std::int32_t i_a_0_mb;
    // The kept s of every bin (+inf for an empty one) and the cheap test.
    screen_tp screen_mb;
    // Q of branch 0, of branch 1 (equal-index or equal-gamma) and of branch 1 crossed.
    Q_table_tp Q_0_mb, Q_1_mb, Q_crossed_mb;
    // Branch 1 for the screen, and the screen's inputs for one beta_0 row.
    branch_columns_tp equal_columns_mb, crossed_columns_mb;
    std::vector<double> x_equal_mb, x_crossed_mb, bound_equal_mb, bound_crossed_mb;

    void offer(std::int32_t i_b_0, std::int32_t i_beta_0, std::int32_t i_beta_1,
               std::int32_t i_gamma_0, std::int32_t i_gamma_1, std::int32_t k)
    {
        store_mb.try_to_store(i_a_0_mb, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_1,
                              grid_mb.n);
        screen_mb.set_kept(k, store_mb.bins_mb[static_cast<std::size_t>(k)]->s_mb);
    }

    // The bin of a group whose offers might beat its kept s, if any.
    std::optional<std::int32_t> promising_bin(double vp, double s_bound) const
    {
        const std::optional<std::int32_t> k = store_mb.bin_index(vp);
        if (!k || !(s_bound < screen_mb.kept(*k)))
            return std::nullopt;
        return k;
    }

    // i_b_0 == i_a_0: a_m = b_m on both branches, and gamma_0, gamma_1 run
    // independently. s is a composition of roundings of sums and of products
    // with -1/3, so it never increases when Q_0 or Q_1 grows: the group's
    // least s is reached at the largest Q_0 and the largest Q_1, and computed
    // exactly there, with no bound and no margin.
    void scan_equal_index()
    {
        const std::int32_t n = grid_mb.n;
        const std::int32_t a = i_a_0_mb;
        const std::vector<branch_tp> branch_0 = branch_table(
            grid_mb, grid_mb.ratio[a], grid_mb.ratio[a], branch::P_rule_tp::equal, a == 0);
        const std::vector<branch_tp> branch_1 =
            branch_table(grid_mb, grid_mb.complement[a], grid_mb.complement[a],
                         branch::P_rule_tp::equal, a == n);
        Q_table_tp& Q_0 = Q_0_mb;
        Q_table_tp& Q_1 = Q_1_mb;
        Q_0.reset(branch_0);
        Q_1.reset(branch_1);
        std::vector<ld> Q_0_max, Q_1_max;
        for (std::int32_t beta = 0; beta <= n; ++beta) {
            Q_0_max.push_back(row_max(Q_0.row(beta)));
            Q_1_max.push_back(row_max(Q_1.row(beta)));
        }

        for (std::int32_t beta_0 = 0; beta_0 <= n; ++beta_0) {
            const branch_tp& b0 = branch_0[beta_0];
            const double vp_0 = vp_after(0, b0);
            for (std::int32_t beta_1 = 0; beta_1 <= n; ++beta_1) {
                const branch_tp& b1 = branch_1[beta_1];
                const double s_min = branch::s_from(b0.P, Q_0_max[beta_0], b1.P, Q_1_max[beta_1]);
                const std::optional<std::int32_t> k = promising_bin(vp_after(vp_0, b1), s_min);
                if (!k)
                    continue;
                // The first (gamma_0, gamma_1) with that s: gamma_0 first among
                // those reaching it with the largest Q_1, then gamma_1.
                const ld* Q_0_row = Q_0.row(beta_0);
                const ld* Q_1_row = Q_1.row(beta_1);
                std::int32_t g0 = 0;
                while (branch::s_from(b0.P, Q_0_row[g0], b1.P, Q_1_max[beta_1]) != s_min)
                    ++g0;
                std::int32_t g1 = 0;
                while (branch::s_from(b0.P, Q_0_row[g0], b1.P, Q_1_row[g1]) != s_min)
                    ++g1;
                offer(a, beta_0, beta_1, g0, g1, *k);
            }
        }
    }

    // The largest Q of one beta row, gamma = 0 ... n.
    ld row_max(const ld* row_values) const
    {
        return *std::max_element(row_values, row_values + grid_mb.n + 1);
    }

    // i_b_0 != i_a_0: the equal-gamma group (gamma_1 = gamma_0) and the
    // crossed group (gamma_1 = n - gamma_0) of every (beta_0, beta_1).
    void scan_two_amplitudes(std::int32_t i_b_0)
    {
        const std::int32_t n = grid_mb.n;
        const std::int32_t a = i_a_0_mb, b = i_b_0;
        const std::vector<branch_tp> branch_0 = branch_table(
            grid_mb, grid_mb.ratio[a], grid_mb.ratio[b], branch::P_rule(false, a == 0, b == 0),
            false);
        const std::vector<branch_tp> equal_gamma =
            branch_table(grid_mb, grid_mb.complement[a], grid_mb.complement[b],
                         branch::P_rule(false, a == n, b == n), false);
        const std::vector<branch_tp> crossed =
            branch_table(grid_mb, grid_mb.complement[b], grid_mb.complement[a],
                         branch::P_rule(false, b == n, a == n), false);
        Q_table_tp& Q_0 = Q_0_mb;
        Q_table_tp& Q_equal = Q_1_mb;
        Q_table_tp& Q_crossed = Q_crossed_mb;
        Q_0.reset(branch_0);
        Q_equal.reset(equal_gamma);
        Q_crossed.reset(crossed);

        equal_columns_mb.fill(equal_gamma);
        crossed_columns_mb.fill(crossed);

        for (std::int32_t beta_0 = 0; beta_0 <= n; ++beta_0) {
            const branch_tp& b0 = branch_0[beta_0];
            const double vp_0 = vp_after(0, b0);
            screen_row(b0);
            for (std::int32_t beta_1 = 0; beta_1 <= n; ++beta_1) {
                // Nearly every group stops here, after a few double operations.
                const bool maybe_equal =
                    screen_mb.may_improve_at(x_equal_mb[beta_1], bound_equal_mb[beta_1]);
                const bool maybe_crossed =
                    screen_mb.may_improve_at(x_crossed_mb[beta_1], bound_crossed_mb[beta_1]);
                if (!maybe_equal && !maybe_crossed)
                    continue;
                const branch_tp& be = equal_gamma[beta_1];
                const branch_tp& bc = crossed[beta_1];
                const double bound_equal = bound_equal_mb[beta_1];
                const double bound_crossed = bound_crossed_mb[beta_1];
                // The exact bins, with the same bounds.
                std::optional<std::int32_t> k_equal, k_crossed;
                if (maybe_equal)
                    k_equal = promising_bin(vp_after(vp_0, be), bound_equal);
                if (maybe_crossed)
                    k_crossed = promising_bin(vp_after(vp_0, bc), bound_crossed);
                if (!k_equal && !k_crossed)
                    continue;

                std::optional<group_min_tp> m_equal, m_crossed;
                if (k_equal)
                    m_equal = equal_gamma_min(b0, be, Q_0.row(beta_0), Q_equal.row(beta_1));
                if (k_crossed)
                    m_crossed = crossed_min(b0, bc, Q_0.row(beta_0), Q_crossed.row(beta_1));
                if (m_equal && m_crossed && *k_equal == *k_crossed) {
                    // Offered alternately, equal-gamma first at each gamma_0.
                    const bool equal_first =
                        m_equal->s < m_crossed->s
                        || (m_equal->s == m_crossed->s && m_equal->i_gamma_0 <= m_crossed->i_gamma_0);
                    if (equal_first)
                        m_crossed.reset();
                    else
                        m_equal.reset();
                }
                if (m_equal && m_equal->s < screen_mb.kept(*k_equal))
                    offer(b, beta_0, beta_1, m_equal->i_gamma_0, m_equal->i_gamma_0, *k_equal);
                if (m_crossed && m_crossed->s < screen_mb.kept(*k_crossed))
                    offer(b, beta_0, beta_1, m_crossed->i_gamma_0, n - m_crossed->i_gamma_0,
                          *k_crossed);
            }
        }
    }

    // For every beta_1 of one beta_0 row and both groups: the scaled
    // approximate vp and the lower bound on s. Straight-line double
    // arithmetic over arrays, which the compiler vectorises.
    void screen_row(const branch_tp& b0)
    {
        // Copies, so that the stores below cannot alias what the loops read.
        const double P_0 = b0.P, vp_share_0 = b0.vp_share;
        const Q_shape_tp q0 = b0.shape;
        screen_columns(equal_columns_mb, P_0, vp_share_0, q0, sum_same_w, bound_equal_mb.data(),
                       x_equal_mb.data());
        screen_columns(crossed_columns_mb, P_0, vp_share_0, q0, sum_mirrored_w,
                       bound_crossed_mb.data(), x_crossed_mb.data());
    }

    template <typename Q_sum_tp>
    void screen_columns(const branch_columns_tp& b1, double P_0, double vp_share_0,
                        Q_shape_tp q0, Q_sum_tp Q_sum, double* __restrict bound,
                        double* __restrict x) const
    {
        const double* __restrict P = b1.P.data();
        const double* __restrict alpha = b1.alpha.data();
        const double* __restrict beta = b1.beta.data();
        const double* __restrict gamma = b1.gamma.data();
        const double* __restrict vp_share = b1.vp_share.data();
        const std::size_t size = b1.P.size();
        for (std::size_t j = 0; j < size; ++j) {
            bound[j] = s_lower_bound(P_0, P[j],
                                     max_on_unit_interval(Q_sum(q0, {alpha[j], beta[j], gamma[j]})));
            x[j] = screen_mb.scaled(vp_share_0 + vp_share[j]);
        }
    }

    group_min_tp equal_gamma_min(const branch_tp& b0, const branch_tp& b1, const ld* Q_0_row,
                                 const ld* Q_1_row) const
    {
        group_min_tp m{infinity, -1};
        for (std::int32_t g = 0; g <= grid_mb.n; ++g) {
            const double s = branch::s_from(b0.P, Q_0_row[g], b1.P, Q_1_row[g]);
            if (s < m.s)
                m = {s, g};
        }
        return m;
    }

    group_min_tp crossed_min(const branch_tp& b0, const branch_tp& b1, const ld* Q_0_row,
                             const ld* Q_1_row) const
    {
        const std::int32_t n = grid_mb.n;
        group_min_tp m{infinity, -1};
        for (std::int32_t g = 0; g <= n; ++g) {
            if (2 * g == n)
                continue;  // the equal-gamma configuration again
            const double s = branch::s_from(b0.P, Q_0_row[g], b1.P, Q_1_row[n - g]);
            if (s < m.s)
                m = {s, g};
        }
        return m;
    }
};

}  // namespace

void scan_slice(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0)
{
    slice_scanner_tp(store, n_steps, i_a_0).run();
}
