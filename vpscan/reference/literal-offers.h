// The grid's offering order, written out literally: one try_to_store per
// configuration. It is the reference the scan must reproduce.
#pragma once

#include <cstdint>

class min_s_vps_tp;

namespace reference {

// Calls offer(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_1, n) for
// every configuration whose first index is i_a_0, on the grid 0 ... n of each
// index (n = n_steps - 1, also the denominator), in the sampler's order:
//   for i_b_0, i_beta_0, i_beta_1, i_gamma_0 (fastest), each 0 ... n:
//     i_b_0 == i_a_0: i_gamma_1 = 0 ... n
//     otherwise:      i_gamma_1 = i_gamma_0, then i_gamma_1 = n - i_gamma_0
// Needs n_steps >= 2.
template <typename offer_tp>
void for_each_offer_of_slice(std::int32_t n_steps, std::int32_t i_a_0, offer_tp&& offer)
{
    const std::int32_t n = n_steps - 1;
    for (std::int32_t i_b_0 = 0; i_b_0 <= n; ++i_b_0)
        for (std::int32_t i_beta_0 = 0; i_beta_0 <= n; ++i_beta_0)
            for (std::int32_t i_beta_1 = 0; i_beta_1 <= n; ++i_beta_1)
                for (std::int32_t i_gamma_0 = 0; i_gamma_0 <= n; ++i_gamma_0) {
                    if (i_b_0 == i_a_0) {
                        for (std::int32_t i_gamma_1 = 0; i_gamma_1 <= n; ++i_gamma_1)
                            offer(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_1, n);
                    } else {
                        offer(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_0, n);
                        offer(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0, n - i_gamma_0, n);
                    }
                }
}

// Every offer of the slice through store.try_to_store.
void offer_slice_literally(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0);

// All slices i_a_0 = 0 ... n_steps - 1, without progress text; nothing for
// fewer than two steps.
void offer_all_literally(min_s_vps_tp& store, std::int32_t n_steps);

}  // namespace reference
