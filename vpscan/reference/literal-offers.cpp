/*
 * Passes the grid's configurations one at a time to a store's try_to_store, slice by slice with
 * the first index ascending.
 */
#include "vpscan/reference/literal-offers.h"

#include "vpscan/min-s-vps.h"

namespace reference {

void offer_slice_literally(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0)
{
    // The store is captured by reference, so the offers land in the caller's object, and i_max is
    // n_steps - 1, the last grid index.
    for_each_offer_of_slice(n_steps, i_a_0,
                            [&store](std::int32_t a, std::int32_t b, std::int32_t beta_0,
                                     std::int32_t beta_1, std::int32_t gamma_0,
                                     std::int32_t gamma_1, std::int32_t i_max) {
                                store.try_to_store(a, b, beta_0, beta_1, gamma_0, gamma_1, i_max);
                            });
}

void offer_all_literally(min_s_vps_tp& store, std::int32_t n_steps)
{
    if (n_steps < 2)
        return;  // below two steps there is no ratio i / (n_steps - 1) to form
    for (std::int32_t i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
        offer_slice_literally(store, n_steps, i_a_0);
}

}  // namespace reference
