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
//    The screen's bounds read P_m and the shares of vp rounded to double,
//    which in the accurate arithmetic lie within 2^-54 of what s and vp add:
//    far inside the margins, so one screen serves both arithmetics.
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
//    evaluation at all: no offer of it could change the bin. The screen
//    (bin-screen.h) applies such bounds in two stages, each with a margin
//    that covers its rounding; a group that passes both is placed in its
//    exact bin and tested once more with the double bound.
//
// 4. The group's least s is located with double-precision approximations of
//    every s, each within s_approx_error of the exact one: only the gammas
//    whose approximation lies within candidate_window of the least
//    approximation can reach the exact minimum, and only those are evaluated
//    exactly, in increasing gamma order, so the first least s is found.
//
// 5. Every exact value (P_m, the T_m terms, Q_m, s, vp) is computed by the
//    same functions of the same doubles that the record uses in the store's
//    arithmetic (s_vp_tp, or model::accurate::refigure), so each s and vp here is
//    bit-identical to the record's. The chosen offer itself is built
//    by try_to_store, which keeps the store's own rules in charge.
//
// tests/vpscan/scan/fast-scan-test.cpp compares this with offer_slice_literally, bin by
// bin and bit for bit, on every path of the screen; tests/vpscan/scan/store-fixture-test.cpp
// compares the whole 100-step grid with a store the literal offers made.
#include "vpscan/scan/fast-scan.h"

#include "vpscan/scan/bin-screen.h"
#include "vpscan/scan/branch-tables.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/s-vp.h"

#include <algorithm>
#include <emmintrin.h>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace scan {

namespace {

using ld = long double;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The least of row[0, n) (NaNs skipped; +inf for none): eight independent
// minima two lanes wide, so that the loop is not one chain of dependent
// comparisons. _mm_min_pd(x, m) is x < m ? x : m lane by lane, the scalar
// rule, so the result is the one the plain loop gives (a zero's sign aside,
// which adding the candidate window erases).
double least_of(const double* row, std::size_t n)
{
    __m128d m[4];
    for (__m128d& lane : m)
        lane = _mm_set1_pd(infinity);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k)
            m[k] = _mm_min_pd(_mm_loadu_pd(row + i + 2 * k), m[k]);
    const __m128d pairs = _mm_min_pd(_mm_min_pd(m[0], m[1]), _mm_min_pd(m[2], m[3]));
    double least = std::min(_mm_cvtsd_f64(pairs), _mm_cvtsd_f64(_mm_unpackhi_pd(pairs, pairs)));
    for (; i < n; ++i)
        least = row[i] < least ? row[i] : least;
    return least;
}

// Calls visit(i) for every i in [0, n) with row[i] <= reach (a NaN never),
// in increasing order: eight comparisons at a time, and only the few that
// hold are visited one by one.
template <typename visit_tp>
void for_each_within(const double* row, std::size_t n, double reach, visit_tp visit)
{
    const __m128d r = _mm_set1_pd(reach);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        unsigned hits = 0;
        for (int k = 0; k < 4; ++k)
            hits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(row + i + 2 * k), r)))
                    << (2 * k);
        for (; hits != 0; hits &= hits - 1)
            visit(i + static_cast<std::size_t>(__builtin_ctz(hits)));
    }
    for (; i < n; ++i)
        if (row[i] <= reach)
            visit(i);
}

// The first least s of a group, with its gamma_0.
struct group_min_tp {
    double s_mb;
    std::int32_t i_gamma_0_mb;
};

class slice_scanner_tp {
public:
    slice_scanner_tp(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0,
                     simd_path_tp path, scan_sharing_tp sharing)
        : store_mb{store}, sharing_mb{sharing}, grid_mb{n_steps - 1, store.arithmetic_mb},
          i_a_0_mb{i_a_0}, screen_mb{store.kept_s(), path, store.bin_scale()},
          tile_depths_mb{tile_depths_for(n_steps)},
          top_tile_rows_mb{leaf_tile_rows << (tile_depths_mb - 1)},
          Q_exact_mb(2 * static_cast<std::size_t>(n_steps)),
          Q_approx_mb(static_cast<std::size_t>(n_steps)),
          approx_s_mb(static_cast<std::size_t>(n_steps))
    {
    }

    void run()
    {
        for (std::int32_t i_b_0 = 0; i_b_0 <= grid_mb.n_mb; ++i_b_0) {
            if (sharing_mb.stopped())
                return;
            if (sharing_mb.kept)
                screen_mb.adopt(*sharing_mb.kept);
            if (i_b_0 == i_a_0_mb)
                scan_equal_index();
            else
                scan_two_amplitudes(i_b_0);
        }
    }

private:
    min_s_vps_tp& store_mb;
    const scan_sharing_tp sharing_mb;
    const grid_tp grid_mb;
    const std::int32_t i_a_0_mb;
    // The kept s of every bin (+inf for an empty one) and the cheap tests.
    screen_tp screen_mb;
    // The depths of the tiles of rows, and the rows of a top tile (see the
    // anchor rows below).
    const std::size_t tile_depths_mb;
    const std::int32_t top_tile_rows_mb;
    // One exact row of Q over gamma for branch 0, then one for branch 1; one
    // approximate row, of branch 0 for the beta_0 in Q_approx_beta_0_mb (-1:
    // none) or of a branch whose largest Q row_max seeks.
    std::vector<ld> Q_exact_mb;
    std::vector<double> Q_approx_mb;
    std::int32_t Q_approx_beta_0_mb = -1;
    // The approximate s of one group's offers.
    std::vector<double> approx_s_mb;
    // Branch 1 for the first stage, and its flags for one beta_0 row.
    screen_columns_tp columns_mb;
    std::vector<std::int32_t> flags_mb;
    // The tiles of rows being scanned, one entry per depth: the blocks that
    // its ancestors leave to it, and their slack at its anchor row.
    struct tile_depth_tp {
        std::vector<std::uint32_t> blocks;
        std::vector<float> slack;
    };
    std::vector<tile_depth_tp> tiles_mb;
    // The pair being scanned by scan_two_amplitudes.
    const pair_tables_tp* pair_mb = nullptr;
    std::int32_t i_b_0_mb = -1;

    void offer(std::int32_t i_b_0, std::int32_t i_beta_0, std::int32_t i_beta_1,
               std::int32_t i_gamma_0, std::int32_t i_gamma_1, std::int32_t k)
    {
        store_mb.try_to_store(i_a_0_mb, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_1,
                              grid_mb.n_mb);
        const s_vp_tp* kept = store_mb.bins_mb[static_cast<std::size_t>(k)].get();
        // The record landed in the bin computed here, and it was taken.
        assert(kept && kept->i_b_0_mb == i_b_0 && kept->i_beta_0_mb == i_beta_0
               && kept->i_beta_1_mb == i_beta_1 && kept->i_gamma_0_mb == i_gamma_0
               && kept->i_gamma_1_mb == i_gamma_1 && kept->i_a_0_mb == i_a_0_mb);
        screen_mb.lower_kept(k, kept->s_mb);
        if (sharing_mb.kept && sharing_mb.kept->offer(k, kept->s_mb))
            screen_mb.count_own_version();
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
    // independently. In either arithmetic s is a composition of correctly
    // rounded sums and of products with -1/3 (or quotients by 3), so it never
    // increases when Q_0 or Q_1 grows: the group's
    // least s is reached at the largest Q_0 and the largest Q_1, and computed
    // exactly there, with no bound and no margin.
    void scan_equal_index()
    {
        const std::int32_t n = grid_mb.n_mb;
        const std::int32_t a = i_a_0_mb;
        const branch_table_tp branch_0 = branch_table(grid_mb, grid_mb.ratio(a), grid_mb.ratio(a),
                                                      model::P_rule_tp::equal, a == 0);
        const branch_table_tp branch_1 =
            branch_table(grid_mb, grid_mb.complement(a), grid_mb.complement(a),
                         model::P_rule_tp::equal, a == n);
        ld* const Q_0_row = Q_exact_mb.data();
        ld* const Q_1_row = Q_0_row + n + 1;
        std::vector<ld> Q_0_max, Q_1_max;
        for (std::int32_t beta = 0; beta <= n; ++beta) {
            // n rows of n gammas each: at large grids seconds of work.
            if (sharing_mb.stopped())
                return;
            Q_0_max.push_back(row_max(branch_0[static_cast<std::size_t>(beta)]));
            Q_1_max.push_back(row_max(branch_1[static_cast<std::size_t>(beta)]));
            sharing_mb.count_rows(1);  // a row's work too, before the pair's own rows
        }

        for (std::int32_t beta_0 = 0; beta_0 <= n; ++beta_0) {
            if (sharing_mb.stopped())
                return;  // as in scan_two_amplitudes: a stop within the pair
            sharing_mb.count_rows(1);
            const branch_tp& b0 = branch_0[static_cast<std::size_t>(beta_0)];
            for (std::int32_t beta_1 = 0; beta_1 <= n; ++beta_1) {
                const branch_tp& b1 = branch_1[static_cast<std::size_t>(beta_1)];
                const double s_min = s_of(grid_mb, b0, Q_0_max[static_cast<std::size_t>(beta_0)],
                                          b1, Q_1_max[static_cast<std::size_t>(beta_1)]);
                if (!screen_mb.may_improve_at(screen_mb.scaled(b0.vp_share_mb + b1.vp_share_mb),
                                              s_min))
                    continue;
                const std::optional<std::int32_t> k = promising_bin(vp_of(grid_mb, b0, b1), s_min);
                if (!k)
                    continue;
                // Early in a slice nearly every pair passes, each for two
                // rows of n exact Q: a row of pairs is seconds at large grids.
                if (sharing_mb.stopped())
                    return;
                // The first (gamma_0, gamma_1) with that s: gamma_0 first among
                // those reaching it with the largest Q_1, then gamma_1. Both
                // searches end at a row's maximum, which reaches s_min.
                Q_exact_row(grid_mb, b0, Q_0_row);
                Q_exact_row(grid_mb, b1, Q_1_row);
                std::int32_t g0 = 0;
                while (s_of(grid_mb, b0, Q_0_row[g0], b1, Q_1_max[static_cast<std::size_t>(beta_1)])
                       != s_min) {
                    ++g0;
                    assert(g0 <= n);
                }
                std::int32_t g1 = 0;
                while (s_of(grid_mb, b0, Q_0_row[g0], b1, Q_1_row[g1]) != s_min) {
                    ++g1;
                    assert(g1 <= n);
                }
                offer(a, beta_0, beta_1, g0, g1, *k);
            }
        }
    }

    // The largest exact Q of a branch over gamma = 0 ... n. Each approximate
    // Q lies within Q_approx_error of the exact one, so only gammas whose
    // approximation comes within twice that of the largest can hold the
    // exact maximum; only those are evaluated exactly.
    ld row_max(const branch_tp& b)
    {
        double* const approx = Q_approx_mb.data();
        Q_approx_row(grid_mb, b, approx);
        Q_approx_beta_0_mb = -1;  // the branch-0 row is overwritten
        double largest = approx[0];
        for (std::int32_t g = 1; g <= grid_mb.n_mb; ++g)
            largest = approx[g] > largest ? approx[g] : largest;
        const double reach = largest - 2 * Q_approx_error;
        ld m = -std::numeric_limits<ld>::infinity();
        for (std::int32_t g = 0; g <= grid_mb.n_mb; ++g)
            if (approx[g] >= reach) {
                const ld Q = b.Q(grid_mb, g);
                m = Q > m ? Q : m;
            }
        return m;
    }

    // i_b_0 != i_a_0: the equal-gamma group (gamma_1 = gamma_0) and the
    // crossed group (gamma_1 = n - gamma_0) of every (beta_0, beta_1).
    void scan_two_amplitudes(std::int32_t i_b_0)
    {
        const std::int32_t n = grid_mb.n_mb;
        const pair_tables_tp tables = pair_tables(grid_mb, i_a_0_mb, i_b_0);
        pair_mb = &tables;
        i_b_0_mb = i_b_0;
        columns_mb.fill(tables.equal_gamma, tables.crossed, screen_mb.scale());
        flags_mb.resize(columns_mb.lanes().size);
        Q_approx_beta_0_mb = -1;  // a new branch-0 table

        const std::size_t n_blocks = columns_mb.lanes().size / screen_lane_block;
        tiles_mb.resize(tile_depths_mb);
        for (tile_depth_tp& depth : tiles_mb)
            depth.slack.resize(n_blocks);
        // The top tiles' list: scan_tile writes only the deeper ones.
        std::vector<std::uint32_t>& every_block = tiles_mb[0].blocks;
        every_block.resize(n_blocks);
        for (std::size_t block = 0; block < n_blocks; ++block)
            every_block[block] = static_cast<std::uint32_t>(block);
        for (std::int32_t r0 = 0; r0 <= n; r0 += top_tile_rows_mb) {
            // A stop is looked at every top tile, not only every pair, whose
            // work grows as the grid's square: a run asked to stop ends in a
            // moment at any grid (the slice is then not committed).
            if (sharing_mb.stopped())
                break;
            const std::int32_t r1 = std::min(r0 + top_tile_rows_mb, n + 1);
            if (sharing_mb.anchor_rows)
                scan_tile(r0, r1, 0);
            else
                for (std::int32_t beta_0 = r0; beta_0 < r1 && !sharing_mb.stopped(); ++beta_0) {
                    scan_row(beta_0, every_block, nullptr, infinity);
                    sharing_mb.count_rows(1);
                }
        }
        pair_mb = nullptr;
    }

    // Anchor rows. Between two beta_0 rows of one amplitude pair only branch 0
    // changes, and with it every group's s bound (Q-bound.h: 1/3 + P_0 + P_1 -
    // (A + Bt/2 + sqrt(Bt^2 + G^2)/2) / 3, A, Bt, G the sums of both branches'
    // shape coefficients) by at most
    //   c = |dP_0 - (d alpha_0 + d beta_0 / 2) / 3| + |(d beta_0, d gamma_0)| / 6:
    // the branch-1 terms cancel, and the root moves by at most the length of
    // (d beta_0, d gamma_0). At a tile's anchor row the screen takes each
    // block's least slack (bin-screen.h: bound less margin less the largest
    // kept s of the bins that the group can fall into while branch 0's share
    // of vp drifts between its least and its largest over the tile's rows,
    // at most the exact slack). In another row of the tile a block whose
    // slack exceeds c needs no lane at all: each group's least s lies above
    // the kept s of the bin it falls into. Where the drift is too wide for
    // every window the tile has no slack at all. vp = share_0 + share_1, so
    // the drift is the same for every lane, and near the largest vp of a
    // pair, where the bins above stay empty for good, it points downwards
    // only. Kept s only decrease, so the slack only grows. anchor_margin
    // covers the double roundings of c and of the bounds (1e-14).
    //
    // The rows come in tiles of top_tile_rows_mb, each halved down to
    // leaf_tile_rows, with its anchor in the middle. A tile hands each half
    // only the blocks that its own slack does not cover for every row of that
    // half, and a leaf tests each of its rows against its own anchor: a
    // block far from every bin's frontier costs one slack a top tile, one
    // near it a lane test in nearly every row. The offers are made row by
    // row in increasing beta_0 and, within a row, increasing beta_1, as the
    // literal offers make them.
    //
    // Checked by tests/vpscan/scan/anchor-rows-test.cpp: c against the bounds of every
    // row pair up to 16 steps, every group's bin inside the window of its
    // drift, stores with and without anchor rows on every path; by
    // tests/vpscan/scan/screen-margin-test.cpp: the slack against every group's exact
    // least s; by tests/vpscan/scan/bin-screen-test.cpp: the windows' kept s.
    static constexpr std::int32_t leaf_tile_rows = 8;

    // Top tiles of N / 10 to N / 20 rows: a row's travel shrinks as 1 / N, so a
    // block's slack covers more rows on a finer grid, and a top tile whose
    // slack covers few blocks costs more than it saves (measured, one
    // thread, 1000 bins, accurate arithmetic: 8 rows best at 100 steps, 16
    // at 300, by 5 % against 8, and even with 32 at 400; 32 at 600, by 7 %
    // against 64 and 2 % against 16).
    static std::size_t tile_depths_for(std::int32_t n_steps)
    {
        constexpr std::int32_t deeper_from[] = {200, 600, 1000, 2000};
        std::size_t depths = 1;
        for (const std::int32_t steps : deeper_from)
            depths += n_steps >= steps;
        return depths;
    }

    const branch_tp& row(std::int32_t beta_0) const
    {
        return pair_mb->branch_0[static_cast<std::size_t>(beta_0)];
    }

    // The window that covers the drift of every row r0 ... r1 - 1 from the
    // anchor (one of them), if any: the least and the largest difference of
    // branch 0's share of vp, in units of x.
    std::optional<screen_tp::window_tp> window(const branch_tp& anchor, std::int32_t r0,
                                               std::int32_t r1) const
    {
        double d_lo = 0, d_hi = 0;
        for (std::int32_t beta_0 = r0; beta_0 < r1; ++beta_0) {
            const double d = (row(beta_0).vp_share_mb - anchor.vp_share_mb) * screen_mb.scale();
            d_lo = std::min(d_lo, d);
            d_hi = std::max(d_hi, d);
        }
        return screen_mb.window_for(d_lo, d_hi);
    }

    // The slack, in the screen's units (6 s), that an anchor needs to cover
    // `to`, whose drift its window allows.
    static double required_slack(const branch_tp& from, const branch_tp& to)
    {
        constexpr double anchor_margin = 1e-13;
        return 6 * (bound_change(from.P_mb, from.shape_mb, to.P_mb, to.shape_mb) * (1 + 1e-12)
                    + anchor_margin);
    }

    // Calls visit(first, end) for every run of consecutive blocks in `blocks`
    // (increasing) for which keep(block) holds.
    template <typename keep_tp, typename visit_tp>
    static void for_each_run(const std::vector<std::uint32_t>& blocks, keep_tp keep,
                             visit_tp visit)
    {
        for (std::size_t i = 0; i < blocks.size();) {
            if (!keep(blocks[i])) {
                ++i;
                continue;
            }
            const std::size_t first = blocks[i];
            std::size_t end = first + 1;
            for (++i; i < blocks.size() && blocks[i] == end && keep(blocks[i]); ++i)
                ++end;
            visit(first, end);
        }
    }

    // The rows r0 ... r1 - 1 for the blocks tiles_mb[depth].blocks.
    void scan_tile(std::int32_t r0, std::int32_t r1, std::size_t depth)
    {
        tile_depth_tp& here = tiles_mb[depth];
        const branch_tp& anchor = row(r0 + (r1 - r0) / 2);
        const std::optional<screen_tp::window_tp> drift_window = window(anchor, r0, r1);
        if (drift_window) {
            const screen_row_tp slack_row = screen_mb.slack_row(anchor, *drift_window);
            for_each_run(here.blocks, [](std::uint32_t) { return true; },
                         [&](std::size_t first, std::size_t end) {
                             screen_mb.block_slack(columns_mb, slack_row, first, end,
                                                   here.slack.data());
                         });
        }
        const auto needed = [&](std::int32_t beta_0) {
            return drift_window ? required_slack(anchor, row(beta_0)) : infinity;
        };
        if (r1 - r0 <= leaf_tile_rows || depth + 1 == tiles_mb.size()) {
            for (std::int32_t beta_0 = r0; beta_0 < r1 && !sharing_mb.stopped(); ++beta_0) {
                scan_row(beta_0, here.blocks, drift_window ? here.slack.data() : nullptr,
                         needed(beta_0));
                sharing_mb.count_rows(1);
            }
            return;
        }
        const std::int32_t middle = r0 + (r1 - r0) / 2;
        for (const auto& [h0, h1] : {std::pair{r0, middle}, std::pair{middle, r1}}) {
            double half_needs = -infinity;
            for (std::int32_t beta_0 = h0; beta_0 < h1; ++beta_0)
                half_needs = std::max(half_needs, needed(beta_0));
            std::vector<std::uint32_t>& left = tiles_mb[depth + 1].blocks;
            left.clear();
            for (const std::uint32_t block : here.blocks)
                if (!(drift_window && here.slack[block] > half_needs))
                    left.push_back(block);
            if (!left.empty() && !sharing_mb.stopped())
                scan_tile(h0, h1, depth + 1);
            else if (left.empty())
                sharing_mb.count_rows(h1 - h0);  // every block of the half covered: its rows are done
        }
    }

    // One row's lanes in the given blocks that slack (if any) does not cover.
    void scan_row(std::int32_t beta_0, const std::vector<std::uint32_t>& blocks,
                  const float* slack, double needed)
    {
        const std::int32_t n = grid_mb.n_mb;
        const branch_tp& b0 = row(beta_0);
        const auto uncovered = [&](std::uint32_t block) {
            return !(slack && slack[block] > needed);
        };
        const screen_row_tp lanes_row = screen_mb.lanes_row(b0);
        for_each_run(blocks, uncovered, [&](std::size_t first, std::size_t end) {
            // Nearly every run stops here, after the vectorised first stage.
            if (screen_mb.flag_blocks(columns_mb, lanes_row, first, end, flags_mb.data()) == 0)
                return;
            const auto last =
                std::min<std::size_t>(end * screen_lane_block, static_cast<std::size_t>(n) + 1);
            for (std::size_t j = first * screen_lane_block; j < last; ++j)
                if (const std::int32_t flag = flags_mb[j]) {
                    // Each pair that passes costs up to n gammas, and early in
                    // a slice nearly all do: the stop is looked at here too, so
                    // that a run asked to stop ends in a moment whatever the
                    // grid (the slice is then not committed).
                    if (sharing_mb.stopped())
                        return;
                    scan_pair(i_b_0_mb, beta_0, static_cast<std::int32_t>(j), b0,
                              pair_mb->equal_gamma[j], pair_mb->crossed[j], (flag & 1) != 0,
                              (flag & 2) != 0);
                }
        });
    }

    // The two groups of one (beta_0, beta_1) that the first stage passed.
    void scan_pair(std::int32_t i_b_0, std::int32_t beta_0, std::int32_t beta_1,
                   const branch_tp& b0, const branch_tp& be, const branch_tp& bc,
                   bool maybe_equal, bool maybe_crossed)
    {
        const std::int32_t n = grid_mb.n_mb;
        // The second stage: the double bound at the approximate bin, for the
        // groups that the first passed (mostly one of the two).
        double bound_equal = infinity, bound_crossed = infinity;
        if (maybe_equal) {
            bound_equal = s_lower_bound(
                b0.P_mb, be.P_mb, max_on_unit_interval(sum_same_w(b0.shape_mb, be.shape_mb)));
            maybe_equal = screen_mb.may_improve_at(
                screen_mb.scaled(b0.vp_share_mb + be.vp_share_mb), bound_equal);
        }
        if (maybe_crossed) {
            bound_crossed = s_lower_bound(
                b0.P_mb, bc.P_mb, max_on_unit_interval(sum_mirrored_w(b0.shape_mb, bc.shape_mb)));
            maybe_crossed = screen_mb.may_improve_at(
                screen_mb.scaled(b0.vp_share_mb + bc.vp_share_mb), bound_crossed);
        }
        if (!maybe_equal && !maybe_crossed)
            return;
        // The exact bins, with the same bounds.
        std::optional<std::int32_t> k_equal, k_crossed;
        if (maybe_equal)
            k_equal = promising_bin(vp_of(grid_mb, b0, be), bound_equal);
        if (maybe_crossed)
            k_crossed = promising_bin(vp_of(grid_mb, b0, bc), bound_crossed);
        if (!k_equal && !k_crossed)
            return;

        double* const Q_0_row = Q_approx_mb.data();
        if (Q_approx_beta_0_mb != beta_0) {  // once per beta_0 row
            Q_approx_row(grid_mb, b0, Q_0_row);
            Q_approx_beta_0_mb = beta_0;
        }
        std::optional<group_min_tp> m_equal, m_crossed;
        if (k_equal)
            m_equal = group_min(b0, be, Q_0_row, false);
        if (k_crossed)
            m_crossed = group_min(b0, bc, Q_0_row, true);
        if (m_equal && m_crossed && *k_equal == *k_crossed) {
            // Offered alternately, equal-gamma first at each gamma_0.
            const bool equal_first = m_equal->s_mb < m_crossed->s_mb
                                     || (m_equal->s_mb == m_crossed->s_mb
                                         && m_equal->i_gamma_0_mb <= m_crossed->i_gamma_0_mb);
            if (equal_first)
                m_crossed.reset();
            else
                m_equal.reset();
        }
        if (m_equal && m_equal->s_mb < screen_mb.kept(*k_equal))
            offer(i_b_0, beta_0, beta_1, m_equal->i_gamma_0_mb, m_equal->i_gamma_0_mb, *k_equal);
        if (m_crossed && m_crossed->s_mb < screen_mb.kept(*k_crossed))
            offer(i_b_0, beta_0, beta_1, m_crossed->i_gamma_0_mb, n - m_crossed->i_gamma_0_mb,
                  *k_crossed);
    }

    // The first least s of an equal-gamma group (gamma_1 = gamma_0) or of a
    // crossed one (gamma_1 = n - gamma_0, without gamma_0 = n / 2), from the
    // approximate Q of both branches and exact evaluations of the few gammas
    // that can reach the minimum.
    group_min_tp group_min(const branch_tp& b0, const branch_tp& b1, const double* Q_0_row,
                           bool crossed)
    {
        const std::int32_t n = grid_mb.n_mb;
        double* const approx_s = approx_s_mb.data();
        approx_s_row(grid_mb, b0.P_mb, Q_0_row, b1, crossed, approx_s);
        const double reach = least_of(approx_s, static_cast<std::size_t>(n) + 1) + candidate_window;
        group_min_tp m{infinity, -1};
        for_each_within(approx_s, static_cast<std::size_t>(n) + 1, reach, [&](std::size_t at) {
            const auto g = static_cast<std::int32_t>(at);
            const std::int32_t g1 = crossed ? n - g : g;
            const double s = s_of(grid_mb, b0, b0.Q(grid_mb, g), b1, b1.Q(grid_mb, g1));
            if (s < m.s_mb)
                m = {s, g};
        });
        assert(m.i_gamma_0_mb >= 0);
        return m;
    }
};

}  // namespace

void scan_slice(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0, simd_path_tp path,
                scan_sharing_tp sharing)
{
    slice_scanner_tp(store, n_steps, i_a_0, path, sharing).run();
}

}  // namespace scan
