// The screen: a cheap test, for a group of offers that share one bin, of
// whether any of them could displace the record that its bin keeps. It
// works from an approximate vp and never needs the exact bin.
#pragma once

#include "vpscan/scan/branch-tables.h"
#include "vpscan/scan/kernels/screen-kernel.h"
#include "vpscan/scan/shared-kept.h"
#include "common/simd-path.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace scan {

// Branch 1 of one (a, b) pair's groups for the first stage: single-precision
// columns over beta_1 for the equal-gamma and the crossed groups, padded to
// whole lane blocks with entries that never pass. The crossed group's Q shape
// is stored mirrored (see screen_column_set_tp). scale is the screen's B - 1.
class screen_columns_tp {
public:
    void fill(const branch_table_tp& equal_gamma, const branch_table_tp& crossed, double scale);
    screen_lanes_tp lanes() const;

private:
    struct columns_tp {
        std::vector<float> V_mb, beta_mb, gamma_mb, x_mb;
        void fill(const branch_table_tp& branch_1, bool mirrored, double scale);
        screen_column_set_tp set() const;
    };
    columns_tp equal_mb, crossed_mb;
    std::vector<float> block_x_least_mb, block_x_most_mb;
};

// Margins of the first stage. Its bound differs from the exact one by float
// roundings of numbers below 25 (D of screen-lanes-loop.h: U and V each
// rounded once from double, their sum, 6 K and the difference; Bt and G):
// about 1e-5 in D, 2e-6 in s, and the square test needs another 2e-6 in D
// where Bt^2 + G^2 is small; the margin is 1e-5 in s (6e-5 in D), five times
// that (a wider one only sends more groups to the second stage). Its
// x = vp S + 0.5 (S = (B - 1) / vp_max, the screen's scale) is x_0 plus the
// lane's scaled share, each rounded once from double, and their rounded sum:
// with shares below 1/2, within 2^-24 (2 S + 3.5) < 1.2e-7 S + 2.1e-7 of the
// exact one in bin units, so the neighbours count within lane_edge_margin
// of a bin edge.
// Checked by tests/vpscan/scan/screen-margin-test.cpp (every group up to 16 steps passes
// when its bin keeps just above its exact least s) and
// tests/vpscan/scan/bin-screen-test.cpp (bins near edges).
inline constexpr double lane_margin = 1e-5;
double lane_edge_margin(double scale);

// The second stage, in double precision, for the lanes the first passed:
// the approximate vp is the sum of the two branches' shares vp_share_mb,
// within screen_vp_error of the record's vp (twice vp_share_error, and the
// record's own roundings of partial sums below 1). Scaled by S < 2^34 (at
// most 10^8 bins over vp_max >= 0.01) that moves x = vp S + 0.5 by less than
// 1e-4, and S rounded to double differs from the store's extended factor by
// less than S 2^-53; so the exact bin is the approximate one unless x lies
// within edge_margin of a bin edge, and a neighbour at worst: there the test
// compares with the largest kept s of the three bins. Checked by tests/vpscan/scan/bin-screen-test.cpp and, for the shares,
// tests/vpscan/scan/screen-margin-test.cpp.
inline constexpr double screen_vp_error = 5e-15;
double edge_margin(double scale);

class screen_tp {
public:
    // kept_s[k]: the s bin k holds, +inf where it is empty; one entry per bin.
    // scale: the store's bin_scale(), (B - 1) / vp_max; B - 1 where left out.
    screen_tp(const std::vector<double>& kept_s, simd_path_tp path, double scale);
    screen_tp(const std::vector<double>& kept_s, simd_path_tp path)
        : screen_tp(kept_s, path, static_cast<double>(kept_s.size()) - 1)
    {
    }

    // s of the record bin k now holds.
    void set_kept(std::int32_t k, double s);
    // The same after an offer was kept, where an adopted s may lie lower:
    // the bound takes the lower of the two.
    void lower_kept(std::int32_t k, double s);

    // Takes from the shared kept s every bin's nextafter(s, +inf) where that
    // lies below the bin's own: a group is then skipped only when its bound is
    // strictly above an s some participant kept (see shared-kept.h). Cheap
    // when no other participant changed anything since the last call.
    void adopt(const shared_kept_tp& shared);
    // This screen's own set_kept made a shared version: nothing to adopt from it.
    void count_own_version() { ++adopted_version_mb; }

    double kept(std::int32_t k) const { return kept_s_mb[static_cast<std::size_t>(k)]; }

    // x = vp (B - 1) + 0.5, whose integer part is the bin.
    double scaled(double vp_approx) const { return vp_approx * scale_mb + 0.5; }

    // Second stage: false when no offer of a group with about this scaled vp
    // and an s of at least s_bound could displace a kept record. Offers outside
    // every bin are dropped by the store, so bins beyond the ends count as
    // unbeatable.
    bool may_improve_at(double x, double s_bound) const;

    // First stage over one row of groups: flags[j] for every lane of columns
    // (see screen_lanes_plain), with branch 0 given by b0; returns the number
    // of non-zero flags. Without a usable first stage (bins too narrow for
    // float) every group is flagged.
    std::int32_t flag_lanes(const screen_columns_tp& columns, const branch_tp& b0,
                            std::int32_t* flags) const;
    // The same for the blocks first ... end - 1 of screen_lane_block lanes
    // alone, with branch 0 given by lanes_row(b0), which serves every run
    // of blocks of one row (it reads the kept s as they are when flagged).
    std::int32_t flag_blocks(const screen_columns_tp& columns, const screen_row_tp& row,
                             std::size_t first, std::size_t end, std::int32_t* flags) const;
    screen_row_tp lanes_row(const branch_tp& b0) const;

    // The drifts of vp that an anchor's slack covers: x = vp (B - 1) + 0.5
    // of a group in another row lies between its x at the anchor plus lo
    // and plus hi, in the slack's window_span(level).
    struct window_tp {
        int level;
        double lo, hi;
    };
    // The window for rows whose vp differs from the anchor row's by
    // d_lo ... d_hi (d_lo <= 0 <= d_hi), in units of x, if any holds it.
    // lo and hi add to them the first stage's error in x and the second
    // stage's, for the bin that the store will place the group in.
    std::optional<window_tp> window_for(double d_lo, double d_hi) const;

    // slack[b] for every block b of lanes: 6 times a lower bound, over the
    // block's groups, on the s bound less lane_margin less the largest kept s
    // of the bins that the group's approximate x reaches within the window
    // (screen-kernel.h; -inf everywhere without a usable first stage). The
    // first form takes every block and no drift, the second the blocks
    // first ... end - 1.
    void block_slack(const screen_columns_tp& columns, const branch_tp& b0, float* slack) const;
    void block_slack(const screen_columns_tp& columns, const branch_tp& b0, const window_tp& window,
                     std::size_t first, std::size_t end, float* slack) const;
    // The second form with row = slack_row(b0, window), which serves every
    // run of blocks of one anchor while no kept s changes.
    void block_slack(const screen_columns_tp& columns, const screen_row_tp& row, std::size_t first,
                     std::size_t end, float* slack) const;
    screen_row_tp slack_row(const branch_tp& b0, const window_tp& window) const;

    // The windows' tables: level l holds the largest kept s of 2^l bins from
    // each bin on; the slack reads two entries of one level.
    static constexpr int n_window_levels = 7;
    static constexpr std::int32_t window_span(int level) { return std::int32_t{1} << level; }
    // Entry j (bins -1 ... B) of a window's table: bins j ... j + 2^level - 1.
    float window_kept_at(int level, std::int32_t j) const
    {
        return window_table(level)[static_cast<std::size_t>(j + 1)];
    }

    // x = vp (B - 1) + 0.5 is scaled by this.
    double scale() const { return scale_mb; }

private:
    using lanes_kernel_tp = std::int32_t (*)(const screen_lanes_tp*, const screen_row_tp*,
                                             std::int32_t*);

    void refresh(std::int32_t j);
    // Bins lo ... hi changed: the windows wider than one bin are brought up
    // to date when next asked for (most kept s change while the scan asks
    // for the narrowest window alone).
    void note_window_change(std::int32_t lo, std::int32_t hi);
    // A window's table, up to date.
    const float* window_table(int level) const;
    void refresh_window(int level, std::int32_t lo, std::int32_t hi) const;
    float* window_kept(int level) const
    {
        return window_kept_mb.data() + static_cast<std::size_t>(level) * (kept_s_mb.size() + 2);
    }

    std::int32_t n_bins_mb;
    std::uint64_t adopted_version_mb = ~std::uint64_t{0};
    std::vector<std::uint64_t> adopted_chunk_versions_mb;  // of the shared kept s
    double scale_mb;
    double edge_margin_mb;
    std::vector<double> kept_s_mb;
    // Entry k + 1: the largest kept s of bins k - 1, k, k + 1, for k = -1 ... B.
    std::vector<double> nearby_max_mb;
    // The first stage's table (screen_row_tp::kept_table) and its kernel.
    bool lanes_usable_mb;
    float lane_edge_margin_mb;
    std::vector<float> lane_kept_mb;
    // The windows' tables, n_window_levels of them, each indexed j + 1 for
    // j = -1 ... B like lane_kept_mb: the largest kept s of the bins among
    // j ... j + 2^l - 1 (-inf where none exists: no offer lands beyond the
    // ends), rounded up to float. Level l is the larger of level l - 1's
    // entries j and j + 2^(l - 1), the latter -inf past the table's end.
    mutable std::vector<float> window_kept_mb;
    // The ranges of bins changed since the windows were last all up to date,
    // and how many of them each window has taken in (level 0 is always up
    // to date).
    struct bin_range_tp {
        std::int32_t lo, hi;
    };
    mutable std::vector<bin_range_tp> window_changes_mb;
    mutable std::array<std::size_t, n_window_levels> window_changes_taken_mb{};
    lanes_kernel_tp lanes_kernel_mb;
    void (*slack_kernel_mb)(const screen_lanes_tp*, const screen_row_tp*, float*);
};

}  // namespace scan
