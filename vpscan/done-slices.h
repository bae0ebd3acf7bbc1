// What the finished slices of a scan kept, gathered slice by slice, so that
// at every moment it is exactly what scanning those slices alone and merging
// would leave: what a checkpoint saves, a resumed run starts from, and
// processes of one run send each other.
#pragma once

#include "arithmetic.h"
#include "min-s-vps.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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

class done_slices_tp {
public:
    done_slices_tp(std::int32_t n_steps, std::int32_t n_bins, arithmetic_tp arithmetic);

    // A finished slice: its store's records merged in (the store is left
    // empty), the slice marked done. Safe from several threads.
    void commit(std::int32_t slice, min_s_vps_tp& slice_store);

    // Another part's slices and records (a checkpoint, another process): the
    // slices marked done, the records merged. False, with nothing changed,
    // when a record cannot be rebuilt or a slice is out of range.
    bool add(const std::vector<std::uint8_t>& slices, const std::vector<kept_record_tp>& records);

    bool is_done(std::int32_t slice) const;
    std::int32_t count() const;

    // A consistent copy: one flag per slice (1: done), and the records.
    std::vector<std::uint8_t> slices() const;
    std::vector<kept_record_tp> records() const;

    // The least s kept in every bin (+inf where none): to start shared kept s from.
    std::vector<double> least_s() const;

    // Moves the merged records into `store`, merging them with what it holds.
    void move_into(min_s_vps_tp& store);

    std::int32_t n_steps() const { return n_steps_mb; }
    std::int32_t n_bins() const { return static_cast<std::int32_t>(store_mb.bins_mb.size()); }
    arithmetic_tp arithmetic() const { return store_mb.arithmetic_mb; }

private:
    const std::int32_t n_steps_mb;
    mutable std::mutex mutex_mb;
    min_s_vps_tp store_mb;
    std::vector<std::uint8_t> done_mb;
    std::int32_t count_mb = 0;
};
