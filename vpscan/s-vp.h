// One configuration of the minimum-s grid search: seven integers and the
// figures derived from them.
#pragma once

// The figures are the model's (vpscan/model/): its compatible arithmetic,
// with x87 extended intermediates whose every rounding step is part of the
// result.
#include "vpscan/model/figures.h"

#include <cstdint>

// Branch-0 amplitudes (a_0, b_0) are the ratios i_a_0 / i_max and
// i_b_0 / i_max; the branch-1 amplitudes are sqrt(1 - q^2) of those ratios,
// paired by one of three cases:
//   equal-index  (i_a_0 == i_b_0):            a_1 = b_1 = sqrt(1 - q_a^2)
//   equal-gamma  (otherwise, i_gamma_0 == i_gamma_1): a_1 = sqrt(1 - q_a^2), b_1 = sqrt(1 - q_b^2)
//   crossed      (all others):                a_1 = sqrt(1 - q_b^2), b_1 = sqrt(1 - q_a^2)
//
// Domain: i_max >= 1 and every index in 0 ... i_max. Nothing is checked.
using model::pair_tp;

class s_vp_tp {
public:

    std::int32_t i_max_mb;
    std::int32_t i_a_0_mb;
    std::int32_t i_b_0_mb;
    std::int32_t i_beta_0_mb;
    std::int32_t i_beta_1_mb;
    std::int32_t i_gamma_0_mb;
    std::int32_t i_gamma_1_mb;
    double s_mb;
    double vp_mb;
    pair_tp a_mb;
    pair_tp b_mb;
    pair_tp beta_mb;
    pair_tp gamma_mb;
    pair_tp P_mb;

    s_vp_tp(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
            std::int32_t i_beta_1, std::int32_t i_gamma_0, std::int32_t i_gamma_1,
            std::int32_t i_max);

    s_vp_tp(const s_vp_tp&) = delete;
    s_vp_tp& operator=(const s_vp_tp&) = delete;

    // Zero tests on the integer fields alone (never a double compared with 0).
    bool a_m_eq_0(std::int32_t m) const;
    bool b_m_eq_0(std::int32_t m) const;
    bool a_m_eq_b_m_eq_0(std::int32_t m) const;
    bool a_m_eq_b_m(std::int32_t m) const;

    void update_P(std::int32_t m);
    void update_s();
    void update_vp();
};

// Replaces the figures of a record (P_mb, s_mb, vp_mb) by the accurate
// arithmetic's at its stored doubles, by the record's own case table; the
// indices, amplitudes and parameters stay.
void refigure_accurately(s_vp_tp& record);
