/*
 * Walks the index grid in nested loops and offers the store one configuration at a time; as the
 * store keeps the first of equal s, the loop order decides which configuration a tie leaves in a
 * bin.
 */
#include "literal-offers.h"

#include "min-s-vps.h"

void offer_slice_literally(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0)
{
    const std::int32_t n = n_steps - 1;
    for (std::int32_t i_b_0 = 0; i_b_0 <= n; ++i_b_0)
        for (std::int32_t i_beta_0 = 0; i_beta_0 <= n; ++i_beta_0)
            for (std::int32_t i_beta_1 = 0; i_beta_1 <= n; ++i_beta_1)
                for (std::int32_t i_gamma_0 = 0; i_gamma_0 <= n; ++i_gamma_0) {
                    if (i_b_0 == i_a_0) {
                        for (std::int32_t i_gamma_1 = 0; i_gamma_1 <= n; ++i_gamma_1)
                            store.try_to_store(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0,
                                               i_gamma_1, n);
                    } else {
                        store.try_to_store(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0,
                                           i_gamma_0, n);
                        // With n = 4, i_gamma_0 = 1 offers i_gamma_1 = 1 and then 3; at i_gamma_0
                        // = 2 both calls offer the same configuration, so the second repeats the
                        // first.
                        store.try_to_store(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0,
                                           n - i_gamma_0, n);
                    }
                }
}

void offer_all_literally(min_s_vps_tp& store, std::int32_t n_steps)
{
    if (n_steps < 2)
        return;  // below two steps there is no ratio i / (n_steps - 1) to form
    for (std::int32_t i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
        offer_slice_literally(store, n_steps, i_a_0);
}
