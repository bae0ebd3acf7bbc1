// The first stage's loop, included by screen-lanes-plain.cpp,
// screen-lanes-avx2.cpp and screen-lanes-avx512.cpp, which name it and are
// compiled with the matching -m flags.
//
// Per group, with A, Bt, G the summed Q shape and K the kept s it is compared
// with, the bound test  1/3 + P - (A + Bt/2 + sqrt(Bt^2 + G^2)/2) / 3 - margin < K
// is rearranged into  D < sqrt(Bt^2 + G^2),  D = 6 (1/3 + P - K) - 2 A - Bt - 6 margin,
// and decided without a square root: D < 0, or D^2 < Bt^2 + G^2.
#include "screen-kernel.h"

#ifndef SCREEN_LANES_NAME
#error "SCREEN_LANES_NAME names the variant being compiled"
#endif
// No #pragma once: each variant includes this exactly once.

extern "C" std::int32_t SCREEN_LANES_NAME(const screen_lanes_tp* lanes, const screen_row_tp* row,
                                  std::int32_t* flags)
{
    const float* __restrict P = lanes->P;
    const float* __restrict alpha = lanes->alpha;
    const float* __restrict beta = lanes->beta;
    const float* __restrict gamma = lanes->gamma;
    const float* __restrict vp_share = lanes->vp_share;
    const float* __restrict kept = row->kept_table;
    std::int32_t* __restrict out = flags;
    const float third_plus_P_0 = row->third_plus_P_0;
    const float alpha_0 = row->alpha_0, beta_0 = row->beta_0, gamma_0 = row->gamma_0;
    const float vp_share_0 = row->vp_share_0, scale = row->scale;
    const float upper = row->n_bins + 1;
    const float low_edge = row->edge_margin, high_edge = 1 - row->edge_margin;
    const float six_margin = row->six_margin;
    const std::size_t size = lanes->size;
    std::int32_t passed = 0;
    for (std::size_t j = 0; j < size; ++j) {
        // x + 1 = vp (B - 1) + 1.5, clamped to [0, B + 1]: its integer part is
        // the approximate bin plus one (0 and B + 1 stand for beyond the ends).
        float x1 = (vp_share_0 + vp_share[j]) * scale + 1.5f;
        x1 = x1 < 0 ? 0 : x1;
        x1 = x1 > upper ? upper : x1;
        const int k1 = static_cast<int>(x1);
        const float from_edge = x1 - static_cast<float>(k1);
        // Bitwise operators, not && or ?:, keep the loop free of branches.
        const int near_edge = 1 - ((from_edge > low_edge) & (from_edge < high_edge));
        const float K = kept[2 * k1 + near_edge];

        const float A = alpha_0 + alpha[j];
        const float Bt = beta_0 + beta[j];
        const float G = gamma_0 + gamma[j];
        const float D = 6 * (third_plus_P_0 + P[j] - K) - 2 * A - Bt - six_margin;
        const std::int32_t flag = (D < 0) | (D * D < Bt * Bt + G * G);
        out[j] = flag;
        passed += flag;
    }
    return passed;
}
