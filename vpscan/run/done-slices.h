// What the finished slices of a scan kept, gathered slice by slice, so that
// at every moment it is exactly what scanning those slices alone and merging
// would leave: what a checkpoint saves, a resumed run starts from, and
// processes of one run send each other.
#pragma once

#include "vpscan/model/arithmetic.h"
#include "vpscan/store/kept-records.h"
#include "vpscan/min-s-vps.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace run {

class done_slices_tp {
public:
    done_slices_tp(std::int32_t n_steps, std::int32_t n_bins, model::arithmetic_tp arithmetic,
                   double vp_max = 1);

    // A finished slice: its store's records merged in (the store is left
    // empty), the slice marked done. Safe from several threads.
    void commit(std::int32_t slice, min_s_vps_tp& slice_store);

    // Another part's slices and records (a checkpoint, another process): the
    // slices marked done, the records merged. False, with nothing changed,
    // when a record cannot be rebuilt or a slice is out of range.
    bool add(const std::vector<std::uint8_t>& slices, const std::vector<store::kept_record_tp>& records);

    bool is_done(std::int32_t slice) const;
    std::int32_t count() const;

    // A consistent copy: one flag per slice (1: done), and the records.
    std::vector<std::uint8_t> slices() const;
    std::vector<store::kept_record_tp> records() const;

    // The least s kept in every bin (+inf where none): to start shared kept s from.
    std::vector<double> least_s() const;

    // Moves the merged records into `store`, merging them with what it holds.
    void move_into(min_s_vps_tp& store);

    std::int32_t n_steps() const { return n_steps_mb; }
    std::int32_t n_bins() const { return static_cast<std::int32_t>(store_mb.bins_mb.size()); }
    model::arithmetic_tp arithmetic() const { return store_mb.arithmetic_mb; }
    double vp_max() const { return store_mb.vp_max_mb; }

private:
    const std::int32_t n_steps_mb;
    mutable std::mutex mutex_mb;
    min_s_vps_tp store_mb;
    std::vector<std::uint8_t> done_mb;
    std::int32_t count_mb = 0;
};

}  // namespace run
