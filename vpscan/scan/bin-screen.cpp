#include "vpscan/scan/bin-screen.h"

#include "vpscan/next-double.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scan {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Every offer displaces a NaN: to the bounds it is as weak as an empty bin.
double beatable_as(double s) { return std::isnan(s) ? infinity : s; }

// The float at or above s, so that the first stage never sees a kept s
// smaller than the real one.
float rounded_up(double s)
{
    float f = static_cast<float>(s);
    if (static_cast<double>(f) < s)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// Padding: V = +inf and no Q. Against a kept s the lane's D is +inf, against
// an empty bin (+inf) it is a NaN: either way it never passes (the count of
// flags is that of the real lanes; tests/vpscan/scan/bin-screen-test.cpp), and its
// anchor slack counts as +inf (screen-slack-loop.h).
constexpr float padding_V = std::numeric_limits<float>::infinity();

template <typename pick_tp>
void fill_column(std::vector<float>& column, const branch_table_tp& table, float padding,
                 pick_tp pick)
{
    const std::size_t padded =
        (table.size() + screen_lane_block - 1) / screen_lane_block * screen_lane_block;
    column.assign(padded, padding);
    for (std::size_t j = 0; j < table.size(); ++j)
        column[j] = static_cast<float>(pick(table[j]));
}

// Lanes first ... first + count - 1 alone (first a multiple of screen_lane_block).
screen_lanes_tp lanes_part(const screen_lanes_tp& all, std::size_t first, std::size_t count)
{
    const auto from = [first](const screen_column_set_tp& set) {
        return screen_column_set_tp{set.V + first, set.beta + first, set.gamma + first,
                                    set.x + first};
    };
    const std::size_t block = first / screen_lane_block;
    return {from(all.equal), from(all.crossed), count, all.block_x_least + block,
            all.block_x_most + block};
}

}  // namespace

void screen_columns_tp::columns_tp::fill(const branch_table_tp& branch_1, bool mirrored,
                                         double scale)
{
    // Mirrored: Q_1(1 - w) = (alpha + beta) - beta w + gamma sqrt(w (1 - w)).
    const auto alpha = [mirrored](const branch_tp& b) {
        return mirrored ? b.shape_mb.alpha_mb + b.shape_mb.beta_mb : b.shape_mb.alpha_mb;
    };
    const auto beta = [mirrored](const branch_tp& b) {
        return mirrored ? -b.shape_mb.beta_mb : b.shape_mb.beta_mb;
    };
    fill_column(V_mb, branch_1, padding_V,
                [&](const branch_tp& b) { return 6 * b.P_mb - 2 * alpha(b) - beta(b); });
    fill_column(beta_mb, branch_1, 0, beta);
    fill_column(gamma_mb, branch_1, 0, [](const branch_tp& b) { return b.shape_mb.gamma_mb; });
    fill_column(x_mb, branch_1, 0,
                [scale](const branch_tp& b) { return b.vp_share_mb * scale; });
}

screen_column_set_tp screen_columns_tp::columns_tp::set() const
{
    return {V_mb.data(), beta_mb.data(), gamma_mb.data(), x_mb.data()};
}

void screen_columns_tp::fill(const branch_table_tp& equal_gamma, const branch_table_tp& crossed,
                             double scale)
{
    equal_mb.fill(equal_gamma, false, scale);
    crossed_mb.fill(crossed, true, scale);
    const std::size_t n_blocks = equal_mb.x_mb.size() / screen_lane_block;
    block_x_least_mb.assign(n_blocks, std::numeric_limits<float>::infinity());
    block_x_most_mb.assign(n_blocks, -std::numeric_limits<float>::infinity());
    for (std::size_t j = 0; j < equal_gamma.size(); ++j) {
        float& least = block_x_least_mb[j / screen_lane_block];
        float& most = block_x_most_mb[j / screen_lane_block];
        least = std::min({least, equal_mb.x_mb[j], crossed_mb.x_mb[j]});
        most = std::max({most, equal_mb.x_mb[j], crossed_mb.x_mb[j]});
    }
}

screen_lanes_tp screen_columns_tp::lanes() const
{
    return {equal_mb.set(), crossed_mb.set(), equal_mb.V_mb.size(), block_x_least_mb.data(),
            block_x_most_mb.data()};
}

// The second stage's x = vp S + 0.5 is off by at most screen_vp_error S, the
// scale's rounding S 2^-53 and a rounding of x (bin-screen.h); the margin is
// 200 times that,
// and never below the floor, which keeps a few bins' x from being placed on
// a bin edge's double.
constexpr double edge_margin_per_bin = 1e-12, edge_margin_floor = 1e-9;

// The first stage's x is off by at most 1.2e-7 S + 2.1e-7, float roundings
// of numbers below S + 2 (bin-screen.h); the margin is 2^-20 S,
// about eight times the first term, and never below a thousandth of a bin,
// which covers the second.
constexpr int lane_edge_margin_binary_exponent = -20;
constexpr double lane_edge_margin_floor = 1e-3;

// The first stage works in D = 6 (...) units (screen-lanes-loop.h): its
// margin in s, lane_margin, is six times as large there.
constexpr double lane_margin_in_D = 6 * lane_margin;

double edge_margin(double scale)
{
    return std::max(edge_margin_floor, edge_margin_per_bin * scale);
}

double lane_edge_margin(double scale)
{
    return std::max(lane_edge_margin_floor, std::ldexp(scale, lane_edge_margin_binary_exponent));
}

screen_tp::screen_tp(const std::vector<double>& kept_s, simd_path_tp path, double scale)
    : n_bins_mb{static_cast<std::int32_t>(kept_s.size())}, scale_mb{scale},
      edge_margin_mb{edge_margin(scale)}, kept_s_mb(kept_s.size(), infinity),
      nearby_max_mb(kept_s.size() + 2),
      // Beyond a quarter bin of float error the first stage cannot place a
      // group; then it passes everything to the second.
      lanes_usable_mb{lane_edge_margin(scale) <= 0.25},
      lane_edge_margin_mb{static_cast<float>(lane_edge_margin(scale))},
      lane_kept_mb(2 * (kept_s.size() + 2), std::numeric_limits<float>::infinity()),
      // Only a usable first stage reads the windows.
      window_kept_mb(lanes_usable_mb ? n_window_levels * (kept_s.size() + 2) : 0,
                     -std::numeric_limits<float>::infinity())
{
    switch (path) {
    case simd_path_tp::avx512:
        lanes_kernel_mb = screen_lanes_avx512;
        slack_kernel_mb = screen_slack_avx512;
        break;
    case simd_path_tp::avx2:
        lanes_kernel_mb = screen_lanes_avx2;
        slack_kernel_mb = screen_slack_avx2;
        break;
    case simd_path_tp::plain:
        lanes_kernel_mb = screen_lanes_plain;
        slack_kernel_mb = screen_slack_plain;
        break;
    }
    for (std::size_t k = 0; k < kept_s.size(); ++k)
        kept_s_mb[k] = beatable_as(kept_s[k]);
    for (std::int32_t j = -1; j <= n_bins_mb; ++j)
        refresh(j);
    note_window_change(0, n_bins_mb - 1);
}

void screen_tp::set_kept(std::int32_t k, double s)
{
    kept_s_mb[static_cast<std::size_t>(k)] = beatable_as(s);
    for (std::int32_t j = k - 1; j <= k + 1; ++j)
        refresh(j);
    note_window_change(k, k);
}

void screen_tp::lower_kept(std::int32_t k, double s)
{
    // A NaN is beaten by any offer: the bin opens. Otherwise the bound stays
    // the lower of the store's s and an adopted one (from another store, or
    // an earlier slice when each slice starts with an empty store).
    double& kept = kept_s_mb[static_cast<std::size_t>(k)];
    kept = std::isnan(s) ? infinity : std::min(kept, s);
    for (std::int32_t j = k - 1; j <= k + 1; ++j)
        refresh(j);
    note_window_change(k, k);
}

void screen_tp::adopt(const shared_kept_tp& shared)
{
    const std::uint64_t version = shared.version();
    if (version == adopted_version_mb)
        return;
    adopted_version_mb = version;
    adopted_chunk_versions_mb.resize(shared.n_chunks(), ~std::uint64_t{0});
    // Only the chunks of bins that changed since the last look: with many
    // bins and several threads, a look at all of them before every amplitude
    // pair cost several per cent of the scan.
    for (std::size_t chunk = 0; chunk < shared.n_chunks(); ++chunk) {
        const std::uint64_t chunk_version = shared.chunk_version(chunk);
        if (chunk_version == adopted_chunk_versions_mb[chunk])
            continue;
        adopted_chunk_versions_mb[chunk] = chunk_version;
        const auto first = static_cast<std::int32_t>(chunk) * shared_kept_tp::bins_per_chunk;
        const std::int32_t end = std::min(first + shared_kept_tp::bins_per_chunk, n_bins_mb);
        std::int32_t lowest_changed = end, highest_changed = first - 1;
        for (std::int32_t k = first; k < end; ++k) {
            const double beaten = next_up(shared.least(k));
            if (beaten < kept_s_mb[static_cast<std::size_t>(k)]) {
                kept_s_mb[static_cast<std::size_t>(k)] = beaten;
                for (std::int32_t j = k - 1; j <= k + 1; ++j)
                    refresh(j);
                lowest_changed = std::min(lowest_changed, k);
                highest_changed = k;
            }
        }
        if (lowest_changed <= highest_changed)
            note_window_change(lowest_changed, highest_changed);
    }
}

void screen_tp::refresh(std::int32_t j)
{
    if (j < -1 || j > n_bins_mb)
        return;
    double m = -infinity;
    for (std::int32_t i = std::max(j - 1, 0); i <= std::min(j + 1, n_bins_mb - 1); ++i)
        m = std::max(m, kept_s_mb[static_cast<std::size_t>(i)]);
    const auto entry = static_cast<std::size_t>(j + 1);
    nearby_max_mb[entry] = m;
    const bool inside = j >= 0 && j < n_bins_mb;
    lane_kept_mb[2 * entry] = rounded_up(inside ? kept_s_mb[static_cast<std::size_t>(j)] : m);
    lane_kept_mb[2 * entry + 1] = rounded_up(m);
    if (lanes_usable_mb)
        window_kept(0)[entry] =
            inside ? lane_kept_mb[2 * entry] : -std::numeric_limits<float>::infinity();
}

void screen_tp::note_window_change(std::int32_t lo, std::int32_t hi)
{
    if (!lanes_usable_mb)
        return;
    // Neighbouring changes share one range; past a few dozen ranges a
    // rebuild of every entry costs less than their count.
    constexpr std::size_t most_ranges = 64;
    if (!window_changes_mb.empty()) {
        bin_range_tp& last = window_changes_mb.back();
        // It may grow only while no window has taken it in.
        bool untaken = true;
        for (int level = 1; level < n_window_levels; ++level)
            untaken &= window_changes_taken_mb[static_cast<std::size_t>(level)]
                       < window_changes_mb.size();
        if (untaken && lo <= last.hi + 1 && hi >= last.lo - 1) {
            last = {std::min(last.lo, lo), std::max(last.hi, hi)};
            return;
        }
    }
    if (window_changes_mb.size() >= most_ranges) {
        window_changes_mb.assign(1, {0, n_bins_mb - 1});
        window_changes_taken_mb.fill(0);
        return;
    }
    window_changes_mb.push_back({lo, hi});
}

const float* screen_tp::window_table(int level) const
{
    const std::size_t n_changes = window_changes_mb.size();
    if (level == 0 || n_changes == 0)
        return window_kept(level);
    // Level l reads level l - 1, so the levels take the changes in turn.
    for (int l = 1; l <= level; ++l) {
        std::size_t& taken = window_changes_taken_mb[static_cast<std::size_t>(l)];
        for (; taken < n_changes; ++taken)
            refresh_window(l, window_changes_mb[taken].lo, window_changes_mb[taken].hi);
    }
    bool all_taken = true;
    for (int l = 1; l < n_window_levels; ++l)
        all_taken &= window_changes_taken_mb[static_cast<std::size_t>(l)] == n_changes;
    if (all_taken) {
        window_changes_mb.clear();
        window_changes_taken_mb.fill(0);
    }
    return window_kept(level);
}

void screen_tp::refresh_window(int level, std::int32_t lo, std::int32_t hi) const
{
    // Level l's entry i covers bins i - 1 ... i + 2^l - 2, so a change of
    // bins lo ... hi reaches its entries lo + 2 - 2^l ... hi + 1, and those
    // read only level l - 1's entries that the change reached.
    const float* below = window_kept(level - 1);
    float* here = window_kept(level);
    const std::int32_t span = window_span(level), half = span / 2, last = n_bins_mb + 1;
    for (std::int32_t i = std::max(lo + 2 - span, 0); i <= std::min(hi + 1, last); ++i) {
        const float upper_half = i + half <= last ? below[i + half]
                                                  : -std::numeric_limits<float>::infinity();
        here[i] = std::max(below[i], upper_half);
    }
}

bool screen_tp::may_improve_at(double x, double s_bound) const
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

screen_row_tp screen_tp::lanes_row(const branch_tp& b0) const
{
    const double U = 6 * (model::one_third + b0.P_mb) - 2 * b0.shape_mb.alpha_mb - b0.shape_mb.beta_mb
                     - lane_margin_in_D;
    return {static_cast<float>(U),
            static_cast<float>(b0.shape_mb.beta_mb),
            static_cast<float>(b0.shape_mb.gamma_mb),
            static_cast<float>(b0.vp_share_mb * scale_mb + 1.5),
            static_cast<float>(n_bins_mb),
            lane_edge_margin_mb,
            lane_kept_mb.data(),
            nullptr,
            0,
            0,
            0};
}

std::int32_t screen_tp::flag_lanes(const screen_columns_tp& columns, const branch_tp& b0,
                                   std::int32_t* flags) const
{
    return flag_blocks(columns, lanes_row(b0), 0, columns.lanes().size / screen_lane_block, flags);
}

std::int32_t screen_tp::flag_blocks(const screen_columns_tp& columns, const screen_row_tp& row,
                                    std::size_t first, std::size_t end, std::int32_t* flags) const
{
    const std::size_t lane = first * screen_lane_block, count = (end - first) * screen_lane_block;
    if (!lanes_usable_mb) {
        std::fill(flags + lane, flags + lane + count, 3);
        return static_cast<std::int32_t>(count);
    }
    const screen_lanes_tp part = lanes_part(columns.lanes(), lane, count);
    return lanes_kernel_mb(&part, &row, flags + lane);
}

// A group's x at the anchor, as the first stage places it, lies within
// lane_edge_margin of its exact x (bin-screen.h; x_lo_0 and x_hi_0 are
// rounded like x_0, and the drift of at most a few hundred bins they add
// changes the float roundings' bound by less than 1e-5 bins). The exact x in
// another row is the anchor's plus the drift of branch 0's share, within
// 2 screen_vp_error (B - 1) and the double roundings of the drift itself,
// which edge_margin covers many times over. So a margin of both puts the
// bin that the store places the group in between the ends of the window.
std::optional<screen_tp::window_tp> screen_tp::window_for(double d_lo, double d_hi) const
{
    const double margin = lane_edge_margin_mb + edge_margin_mb;
    const double lo = d_lo - margin, hi = d_hi + margin;
    // A lane's entries a ... b (screen-slack-loop.h), the integer parts of
    // two x that lie hi - lo plus the distance between its two groups' x
    // apart, number at most two more than the integer part of that; a
    // quarter bin allows for the groups' distance (beyond it the lane's
    // slack is -inf).
    const double entries = std::floor(hi - lo + 0.25) + 2;
    for (int level = 0; level < n_window_levels; ++level)
        if (2.0 * window_span(level) >= entries)
            return window_tp{level, lo, hi};
    return std::nullopt;
}

void screen_tp::block_slack(const screen_columns_tp& columns, const branch_tp& b0,
                            float* slack) const
{
    const std::optional<window_tp> no_drift = window_for(0, 0);
    block_slack(columns, b0, no_drift.value(), 0, columns.lanes().size / screen_lane_block, slack);
}

void screen_tp::block_slack(const screen_columns_tp& columns, const branch_tp& b0,
                            const window_tp& window, std::size_t first, std::size_t end,
                            float* slack) const
{
    block_slack(columns, slack_row(b0, window), first, end, slack);
}

screen_row_tp screen_tp::slack_row(const branch_tp& b0, const window_tp& window) const
{
    screen_row_tp row = lanes_row(b0);
    if (!lanes_usable_mb)
        return row;
    row.window_kept = window_table(window.level);
    row.window_span = window_span(window.level);
    const double x_0 = b0.vp_share_mb * scale_mb + 1.5;
    row.x_lo_0 = static_cast<float>(x_0 + window.lo);
    row.x_hi_0 = static_cast<float>(x_0 + window.hi);
    return row;
}

void screen_tp::block_slack(const screen_columns_tp& columns, const screen_row_tp& row,
                            std::size_t first, std::size_t end, float* slack) const
{
    if (!lanes_usable_mb) {
        std::fill(slack + first, slack + end, -std::numeric_limits<float>::infinity());
        return;
    }
    const std::size_t lane = first * screen_lane_block;
    const screen_lanes_tp part = lanes_part(columns.lanes(), lane, (end - first) * screen_lane_block);
    slack_kernel_mb(&part, &row, slack + first);
}

}  // namespace scan
