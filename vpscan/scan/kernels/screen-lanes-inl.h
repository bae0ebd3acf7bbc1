// The first stage's loop, included by screen-lanes-plain.cpp,
// screen-lanes-avx2.cpp and screen-lanes-avx512.cpp, which name it and are
// compiled with the matching -m flags.
//
// Per group, with A, Bt, G the summed Q shape and K the kept s it is compared
// with, the bound test  1/3 + P - (A + Bt/2 + sqrt(Bt^2 + G^2)/2) / 3 - margin < K
// is rearranged into  D < sqrt(Bt^2 + G^2),  D = 6 (1/3 + P - K) - 2 A - Bt - 6 margin,
// and decided without a square root: D < 0, or D^2 < Bt^2 + G^2. D is
// (U + V) - 6 K, U the row's part (branch 0 and the margin), V the lane's
// (screen-kernel.h); x likewise x_0 plus the lane's scaled share.
//
// The two groups of a (beta_0, beta_1) differ only by crossing, so their vp
// agree up to rounding and they share one lookup of the kept s: the own bin
// of the equal-gamma group's x when both x lie inside it, away from its edges
// by the margin, else the neighbours' maximum, which covers both while the
// two x lie within half a bin of each other; beyond that both groups pass.
// A block whose lanes all lie inside one bin, away from its edges, reads its
// kept s once for all of them.
#include "vpscan/scan/kernels/screen-kernel.h"

namespace scan {

#ifndef SCREEN_LANES_NAME
#error "SCREEN_LANES_NAME names the variant being compiled"
#endif
// No #pragma once: each variant includes this exactly once.

extern "C" std::int32_t SCREEN_LANES_NAME(const screen_lanes_tp* lanes, const screen_row_tp* row,
                                          std::int32_t* flags)
{
    SCREEN_LOOP_INPUTS(lanes, row);
    std::int32_t* __restrict out = flags;
    const float edge = row->edge_margin;
    const std::size_t size = lanes->size;
    std::int32_t passed = 0;
    // x + 1 = vp (B - 1) + 1.5 clamped to [0, B + 1]: its integer part is the
    // approximate bin plus one (0 and B + 1 stand for beyond the ends).
    // Written so that a NaN, which is no bin, becomes 0: converting it would
    // be undefined. (A lambda of this function is its own: no other build of
    // the loop can replace it.)
    const auto clamped = [upper](float x1) {
        x1 = x1 >= 0 ? x1 : 0;
        return x1 > upper ? upper : x1;
    };
    // Lane j's flags against six_K; far_apart passes both groups. Bitwise
    // operators, not && or ?:, keep the loops free of branches.
    const auto lane_flag = [&](std::size_t j, float six_K, int far_apart) {
        const float Bt_e = beta_0 + beta_e[j];
        const float G_e = gamma_0 + gamma_e[j];
        const float D_e = (U + V_e[j]) - six_K;
        const int pass_e = (D_e < 0) | (D_e * D_e < Bt_e * Bt_e + G_e * G_e) | far_apart;

        const float Bt_c = beta_0 + beta_c[j];
        const float G_c = gamma_0 + gamma_c[j];
        const float D_c = (U + V_c[j]) - six_K;
        const int pass_c = (D_c < 0) | (D_c * D_c < Bt_c * Bt_c + G_c * G_c) | far_apart;
        return static_cast<std::int32_t>(pass_e | (pass_c << 1));
    };
    for (std::size_t block = 0; block < size; block += screen_lane_block) {
        // A block whose lanes' x all lie inside one bin, away from its edges
        // by the margin (nearly every block with a thousand bins), compares
        // every group with that bin's kept s, read once: float addition is
        // monotonic, so each group's x lies between x_0 plus the block's least
        // and x_0 plus its largest. Clamped ends never pass the test.
        const std::size_t b = block / screen_lane_block;
        const float lo = clamped(x_0 + lanes->block_x_least[b]);
        const float hi = clamped(x_0 + lanes->block_x_most[b]);
        const int k_lo = static_cast<int>(lo), k_hi = static_cast<int>(hi);
        if (k_lo == k_hi && lo - static_cast<float>(k_lo) > edge
            && hi - static_cast<float>(k_hi) < 1 - edge) {
            const float six_K = 6 * kept[2 * k_lo];
            for (std::size_t j = block; j < block + screen_lane_block; ++j) {
                const std::int32_t flag = lane_flag(j, six_K, 0);
                out[j] = flag;
                passed += flag != 0;
            }
            continue;
        }
        for (std::size_t j = block; j < block + screen_lane_block; ++j) {
            const float x1_e = x_0 + x_e[j], x1_c = x_0 + x_c[j];
            float apart = x1_e - x1_c;
            apart = apart < 0 ? -apart : apart;
            const float x1 = clamped(x1_e);
            const int k1 = static_cast<int>(x1);
            const float from_edge = x1 - static_cast<float>(k1);
            const float reach = edge + apart;
            const int near_edge = 1 - ((from_edge > reach) & (from_edge < 1 - reach));
            const std::int32_t flag = lane_flag(j, 6 * kept[2 * k1 + near_edge], apart > 0.5f);
            out[j] = flag;
            passed += flag != 0;
        }
    }
    return passed;
}

}  // namespace scan
