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
#include "screen-kernel.h"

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
    // Bitwise operators, not && or ?:, keep the loop free of branches.
    for (std::size_t j = 0; j < size; ++j) {
        // x + 1 = vp (B - 1) + 1.5, clamped to [0, B + 1]: its integer part is
        // the approximate bin plus one (0 and B + 1 stand for beyond the ends).
        float x1 = x_0 + x_e[j];
        const float x1_c = x_0 + x_c[j];
        float apart = x1 - x1_c;
        apart = apart < 0 ? -apart : apart;
        // Written so that a NaN, which is no bin, becomes 0: converting it
        // would be undefined.
        x1 = x1 >= 0 ? x1 : 0;
        x1 = x1 > upper ? upper : x1;
        const int k1 = static_cast<int>(x1);
        const float from_edge = x1 - static_cast<float>(k1);
        const float reach = edge + apart;
        const int near_edge = 1 - ((from_edge > reach) & (from_edge < 1 - reach));
        const int far_apart = apart > 0.5f;
        const float six_K = 6 * kept[2 * k1 + near_edge];

        const float Bt_e = beta_0 + beta_e[j];
        const float G_e = gamma_0 + gamma_e[j];
        const float D_e = (U + V_e[j]) - six_K;
        const int pass_e = (D_e < 0) | (D_e * D_e < Bt_e * Bt_e + G_e * G_e) | far_apart;

        const float Bt_c = beta_0 + beta_c[j];
        const float G_c = gamma_0 + gamma_c[j];
        const float D_c = (U + V_c[j]) - six_K;
        const int pass_c = (D_c < 0) | (D_c * D_c < Bt_c * Bt_c + G_c * G_c) | far_apart;

        const std::int32_t flag = pass_e | (pass_c << 1);
        out[j] = flag;
        passed += flag != 0;
    }
    return passed;
}
