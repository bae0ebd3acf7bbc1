// The grid's offering order, written out literally: one try_to_store per
// configuration. It is the reference the fast sampler must reproduce.
#pragma once

#include <cstdint>

class min_s_vps_tp;

// Every offer whose first index is i_a_0, on the grid 0 ... n_steps - 1 of
// each index, in the sampler's order:
//   for i_b_0, i_beta_0, i_beta_1, i_gamma_0 (fastest), each 0 ... n:
//     i_b_0 == i_a_0: i_gamma_1 = 0 ... n
//     otherwise:      i_gamma_1 = i_gamma_0, then i_gamma_1 = n - i_gamma_0
// with n = n_steps - 1 as i_max. Needs n_steps >= 2.
void offer_slice_literally(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0);

// All slices i_a_0 = 0 ... n_steps - 1, without progress text; nothing for
// fewer than two steps.
void offer_all_literally(min_s_vps_tp& store, std::int32_t n_steps);
