// The screen's first stage: for every beta_1 of one beta_0 row, in single
// precision across vector lanes, whether the equal-gamma group and the
// crossed group may beat their bin's kept s. One loop (screen-lanes-loop.h),
// compiled once per instruction set; the scan picks one at run time. Nothing
// here may use an inline function shared with other code (the wider builds
// would otherwise replace it for everyone), hence plain C types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scan {

// Branch 1 of one kind of group, one entry per beta_1, in single precision:
// the parts of the first stage's D and x (screen-lanes-loop.h) that depend on
// branch 1 alone, each computed in double and rounded once. The crossed
// group's shape is taken already mirrored (alpha + beta, -beta), so that for
// both kinds Q's shape is the plain sum of the branches' shapes.
struct screen_column_set_tp {
    const float* V;      // 6 P - 2 alpha - beta
    const float* beta;
    const float* gamma;
    const float* x;      // the vp share times B - 1
};

// Both kinds of a row; size is a multiple of screen_lane_block, and the
// padding (V = +inf) never passes. Per block of screen_lane_block lanes,
// for both loops' one read of the kept s where a block lies within a bin:
// the least and the largest x of its real lanes' groups, both kinds.
struct screen_lanes_tp {
    screen_column_set_tp equal, crossed;
    std::size_t size;
    const float* block_x_least;
    const float* block_x_most;
};

// Branch 0 of the row, and the screen's constants.
struct screen_row_tp {
    float U;            // 6 (1/3 + P_0) - 2 alpha_0 - beta_0 - 6 margin (see bin-screen.h)
    float beta_0, gamma_0;
    float x_0;          // vp share_0 (B - 1) + 1.5
    float n_bins;       // B
    float edge_margin;  // distance from a bin edge at which the neighbours count
    // For j = -1 ... B (index 2 (j + 1)): the kept s of bin j, then the largest
    // kept s of bins j - 1 ... j + 1; both rounded up to float, +inf for an
    // empty bin. Entries j = -1 and B hold the neighbour maximum twice.
    const float* kept_table;
    // For the anchor slack (screen-slack-loop.h): index j + 1 holds the
    // largest kept s of bins j ... j + window_span - 1 (those that exist;
    // -inf for none), rounded up to float; and x_0 moved by the least and
    // the largest drift the window must cover, with its margins.
    const float* window_kept;
    std::int32_t window_span;
    float x_lo_0, x_hi_0;
};

inline constexpr std::size_t screen_lane_block = 16;

// The columns and the row's constants as restrict-qualified locals of the
// loops (screen-lanes-loop.h, screen-slack-loop.h), from `lanes` and `row`. A
// macro, not an inline function: the loops are compiled once per instruction
// set, and an inline function shared between them could be replaced by one
// build's copy for all.
#define SCREEN_LOOP_INPUTS(lanes, row)                                              \
    const float* __restrict V_e = (lanes)->equal.V;                                 \
    const float* __restrict beta_e = (lanes)->equal.beta;                           \
    const float* __restrict gamma_e = (lanes)->equal.gamma;                         \
    const float* __restrict x_e = (lanes)->equal.x;                                 \
    const float* __restrict V_c = (lanes)->crossed.V;                               \
    const float* __restrict beta_c = (lanes)->crossed.beta;                         \
    const float* __restrict gamma_c = (lanes)->crossed.gamma;                       \
    const float* __restrict x_c = (lanes)->crossed.x;                               \
    const float* __restrict kept = (row)->kept_table;                               \
    const float U = (row)->U;                                                       \
    const float beta_0 = (row)->beta_0, gamma_0 = (row)->gamma_0;                   \
    const float x_0 = (row)->x_0;                                                   \
    const float upper = (row)->n_bins + 1


// flags[j]: bit 0 set where the equal-gamma group of beta_1 = j may beat its
// kept s, bit 1 likewise for the crossed group; returns the number of
// non-zero flags. (32-bit flags keep every lane of the loop the same width,
// which lets it vectorise.)
// block_slack[b] for every block b of screen_lane_block lanes: 6 times a
// lower bound, over the block's lanes and both groups, on the s bound less
// the margin less the largest kept s of the bins that the group's
// approximate bin can reach within the row's window of drifts
// (screen-slack-loop.h). The scan's anchor rows rest on it.
extern "C" {
void screen_slack_plain(const screen_lanes_tp* lanes, const screen_row_tp* row, float* block_slack);
void screen_slack_avx2(const screen_lanes_tp* lanes, const screen_row_tp* row, float* block_slack);
void screen_slack_avx512(const screen_lanes_tp* lanes, const screen_row_tp* row, float* block_slack);
}

extern "C" {
std::int32_t screen_lanes_plain(const screen_lanes_tp* lanes, const screen_row_tp* row,
                                std::int32_t* flags);
std::int32_t screen_lanes_avx2(const screen_lanes_tp* lanes, const screen_row_tp* row,
                               std::int32_t* flags);
std::int32_t screen_lanes_avx512(const screen_lanes_tp* lanes, const screen_row_tp* row,
                                 std::int32_t* flags);
}

}  // namespace scan
