// The store's merge rule and its kept records as they travel: which of two
// records the grid offers first, the record several stores keep for one bin,
// and a kept record as its bin and indices (what checkpoints and the ranks
// of an MPI job carry).
#pragma once

#include "vpscan/min-s-vps.h"
#include "vpscan/s-vp.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace store {

// true when x would be offered before y in the sampler's grid order.
bool offered_before(const s_vp_tp& x, const s_vp_tp& y);

// Of the records several stores keep for one bin, the one that offering
// them in grid order to an empty bin would leave (the store's rule: a smaller
// s, or a NaN on either side, takes the bin). Empty entries are skipped.
std::unique_ptr<s_vp_tp> merge_bin(std::vector<std::unique_ptr<s_vp_tp>> candidates);

// Moves every kept record of `part` into `whole` by merge_bin; both stores
// have the same bins.
void merge_into(min_s_vps_tp& whole, min_s_vps_tp& part);

// A kept record as its bin and grid indices: its figures follow from them
// (and the arithmetic) bit for bit, so this is all that needs to travel.
struct kept_record_tp {
    std::int32_t bin;
    std::int32_t i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0, i_gamma_1;

    friend bool operator==(const kept_record_tp&, const kept_record_tp&) = default;
};
inline constexpr int kept_record_fields = 7;

// Every occupied bin of a store, in bin order.
std::vector<kept_record_tp> kept_records(const min_s_vps_tp& store);

// The record of those indices, its figures in the store's arithmetic; null
// when the indices do not lie on the store's grid or the record does not
// fall into the bin named (a damaged checkpoint, a peer of another grid).
std::unique_ptr<s_vp_tp> rebuilt_record(const min_s_vps_tp& store, const kept_record_tp& record);

// Merges the records into the store bin by bin, as merge_bin does: the least
// s, of equal s the earlier grid position. False, with the store unchanged,
// when a record cannot be rebuilt (see rebuilt_record).
bool merge_records(min_s_vps_tp& store, const std::vector<kept_record_tp>& records);

}  // namespace store
