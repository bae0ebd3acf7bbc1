// The anchor rows' loop, included beside screen-lanes-loop.h by the three
// variants of the first stage and compiled with the same flags.
//
// For each block of screen_lane_block lanes, the least over its lanes and
// both groups of D' - sqrt(Bt^2 + G^2), D' as D of screen-lanes-loop.h with
// K' = the largest kept s of the bins within w of the equal-gamma group's
// approximate bin (the row's window_kept): 6 times a lower bound on
// bound - margin - K', since the
// margin covers the float roundings as it does for the flags. A lane whose
// two groups lie more than a quarter bin apart gives -inf; the padding
// (V = +inf) gives +inf. The square root vectorises because these
// files are built with -fno-math-errno, which changes no result.
#include "screen-kernel.h"

#ifndef SCREEN_SLACK_NAME
#error "SCREEN_SLACK_NAME names the variant being compiled"
#endif

extern "C" void SCREEN_SLACK_NAME(const screen_lanes_tp* lanes, const screen_row_tp* row,
                                  float* block_slack)
{
    SCREEN_LOOP_INPUTS(lanes, row);
    (void)kept;
    const float* __restrict window_kept = row->window_kept;
    for (std::size_t block = 0; block < lanes->size; block += screen_lane_block) {
        // Each lane's slack, then their least by halving: elementwise minima
        // vectorise, a minimum over the loop (which must respect NaNs) would not.
        float slack_of_lane[screen_lane_block];
        for (std::size_t l = 0; l < screen_lane_block; ++l) {
            const std::size_t j = block + l;
            float x1 = x_0 + x_e[j];
            const float x1_c = x_0 + x_c[j];
            float apart = x1 - x1_c;
            apart = apart < 0 ? -apart : apart;
            // Written so that a NaN, which is no bin, becomes 0: converting it
            // would be undefined.
            x1 = x1 >= 0 ? x1 : 0;
            x1 = x1 > upper ? upper : x1;
            const float six_K = 6 * window_kept[static_cast<int>(x1)];

            const float Bt_e = beta_0 + beta_e[j];
            const float G_e = gamma_0 + gamma_e[j];
            const float slack_e = (U + V_e[j]) - six_K - __builtin_sqrtf(Bt_e * Bt_e + G_e * G_e);
            const float Bt_c = beta_0 + beta_c[j];
            const float G_c = gamma_0 + gamma_c[j];
            const float slack_c = (U + V_c[j]) - six_K - __builtin_sqrtf(Bt_c * Bt_c + G_c * G_c);
            float slack = slack_c < slack_e ? slack_c : slack_e;
            // Only the padding against an empty bin (inf - inf) gives a NaN.
            slack = slack == slack ? slack : __builtin_inff();
            slack_of_lane[l] = apart > 0.25f ? -__builtin_inff() : slack;
        }
        for (std::size_t width = screen_lane_block / 2; width > 0; width /= 2)
            for (std::size_t l = 0; l < width; ++l)
                slack_of_lane[l] = slack_of_lane[l + width] < slack_of_lane[l]
                                       ? slack_of_lane[l + width]
                                       : slack_of_lane[l];
        block_slack[block / screen_lane_block] = slack_of_lane[0];
    }
}
