// The anchor rows' loop, included beside screen-lanes-loop.h by the three
// variants of the first stage and compiled with the same flags.
//
// For each block of screen_lane_block lanes, the least over its lanes and
// both groups of D' - sqrt(Bt^2 + G^2), D' as D of screen-lanes-loop.h with
// K' = the largest kept s of every bin that the lane's groups can fall into
// while vp drifts within the row's window: 6 times a lower bound on
// bound - margin - K', since the margin covers the float roundings as it
// does for the flags. The padding (V = +inf) gives +inf.
//
// The bins: x + 1 = vp (B - 1) + 1.5 runs over [x_lo_0, x_hi_0] plus the
// lane's scaled share (the lesser of its two groups' for the low end, the
// greater for the high end), so the bins' entries j + 1 run over a ... b,
// the integer parts of the two ends. Two windows of window_span entries,
// one from a and one ending at b, cover a ... b together while it holds at
// least window_span entries and at most twice as many, and each of them
// alone when it holds fewer: then the lesser of their largest kept s does
// (one reaches into higher bins, the other into lower ones, and either may
// hold an empty bin). A lane whose groups lie so far apart that a ... b holds
// more than twice window_span entries gives -inf. A block whose lanes' x
// all lie within one bin reads the kept s once for all of them, from its
// least x to its largest (screen_lanes_tp): float addition and the integer
// part are monotonic, so that range holds every lane's.
#include "vpscan/scan/kernels/screen-kernel.h"

namespace scan {

#ifndef SCREEN_SLACK_NAME
#error "SCREEN_SLACK_NAME names the variant being compiled"
#endif

extern "C" void SCREEN_SLACK_NAME(const screen_lanes_tp* lanes, const screen_row_tp* row,
                                  float* block_slack)
{
    SCREEN_LOOP_INPUTS(lanes, row);
    (void)kept;
    (void)x_0;
    const float* __restrict window_kept = row->window_kept;
    const std::int32_t span = row->window_span;
    const float x_lo_0 = row->x_lo_0, x_hi_0 = row->x_hi_0;
    // The entry of x + 1, clamped to [0, B + 1]; written so that a NaN, which
    // is no bin, becomes 0: converting it would be undefined. (A lambda of
    // this function is its own: no other build of the loop can replace it.)
    const auto entry = [upper](float x1) {
        x1 = x1 >= 0 ? x1 : 0;
        x1 = x1 > upper ? upper : x1;
        return static_cast<std::int32_t>(x1);
    };
    // The largest kept s of entries a ... b (at most 2 span of them).
    const auto window_max = [window_kept, span](std::int32_t a, std::int32_t b) {
        std::int32_t from_b = b - span + 1;
        from_b = from_b > 0 ? from_b : 0;
        const float K_a = window_kept[a], K_b = window_kept[from_b];
        const float K_larger = K_a < K_b ? K_b : K_a, K_lesser = K_a < K_b ? K_a : K_b;
        return from_b >= a ? K_larger : K_lesser;
    };
    // Lane j's slack, both groups, against six_K.
    const auto lane_slack = [&](std::size_t j, float six_K) {
        const float Bt_e = beta_0 + beta_e[j];
        const float G_e = gamma_0 + gamma_e[j];
        const float slack_e = (U + V_e[j]) - six_K - __builtin_sqrtf(Bt_e * Bt_e + G_e * G_e);
        const float Bt_c = beta_0 + beta_c[j];
        const float G_c = gamma_0 + gamma_c[j];
        const float slack_c = (U + V_c[j]) - six_K - __builtin_sqrtf(Bt_c * Bt_c + G_c * G_c);
        const float slack = slack_c < slack_e ? slack_c : slack_e;
        // Only the padding against an empty bin (inf - inf) gives a NaN.
        return slack == slack ? slack : __builtin_inff();
    };
    for (std::size_t block = 0; block < lanes->size; block += screen_lane_block) {
        // Each lane's slack, then their least by halving: elementwise minima
        // vectorise, a minimum over the loop (which must respect NaNs) would not.
        float slack_of_lane[screen_lane_block];
        // A block whose lanes' x all lie within a bin (nearly every one, with
        // a thousand bins) reads the kept s once for all of them: the bins of
        // its least x to those of its largest, which hold every lane's.
        const std::size_t b = block / screen_lane_block;
        const float least_x = lanes->block_x_least[b], most_x = lanes->block_x_most[b];
        const std::int32_t a_block = entry(x_lo_0 + least_x), b_block = entry(x_hi_0 + most_x);
        if (most_x - least_x < 1 && b_block - a_block < 2 * span) {
            const float six_K = 6 * window_max(a_block, b_block);
            for (std::size_t l = 0; l < screen_lane_block; ++l)
                slack_of_lane[l] = lane_slack(block + l, six_K);
        } else {
            for (std::size_t l = 0; l < screen_lane_block; ++l) {
                const std::size_t j = block + l;
                const float lane_least = x_c[j] < x_e[j] ? x_c[j] : x_e[j];
                const float lane_most = x_c[j] < x_e[j] ? x_e[j] : x_c[j];
                const std::int32_t a = entry(x_lo_0 + lane_least);
                const std::int32_t b_lane = entry(x_hi_0 + lane_most);
                const float slack = lane_slack(j, 6 * window_max(a, b_lane));
                slack_of_lane[l] = b_lane - a < 2 * span ? slack : -__builtin_inff();
            }
        }
        for (std::size_t width = screen_lane_block / 2; width > 0; width /= 2)
            for (std::size_t l = 0; l < width; ++l)
                slack_of_lane[l] = slack_of_lane[l + width] < slack_of_lane[l]
                                       ? slack_of_lane[l + width]
                                       : slack_of_lane[l];
        block_slack[block / screen_lane_block] = slack_of_lane[0];
    }
}

}  // namespace scan
