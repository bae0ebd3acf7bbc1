/*
 * Gathers finished slices into one merged store, with a flag per slice and a count of the flags,
 * all guarded by one mutex. Slices arrive singly through commit or in bulk through add, and leave
 * as copies or through move_into. The lock is taken per call, so slices() and records() describe
 * the same state only if nothing is committed between them.
 */
#include "vpscan/run/done-slices.h"

#include "vpscan/s-vp.h"
#include "vpscan/store/kept-records.h"

#include <limits>
#include <utility>

namespace run {

done_slices_tp::done_slices_tp(std::int32_t n_steps, std::int32_t n_bins, model::arithmetic_tp arithmetic,
                               double vp_max)
    : n_steps_mb{n_steps}, store_mb(n_steps, n_bins, arithmetic, vp_max),
      done_mb(static_cast<std::size_t>(n_steps > 0 ? n_steps : 0), 0)
{
}

void done_slices_tp::commit(std::int32_t slice, min_s_vps_tp& slice_store)
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    store::merge_into(store_mb, slice_store);
    std::uint8_t& done = done_mb.at(static_cast<std::size_t>(slice));
    // Counts a slice on its first commit only, so count_mb stays the number of set flags.
    count_mb += done == 0;
    done = 1;
}

bool done_slices_tp::add(const std::vector<std::uint8_t>& slices,
                         const std::vector<store::kept_record_tp>& records)
{
    // The size is fixed at construction, so it can be read ahead of the lock.
    if (slices.size() != done_mb.size())
        return false;
    const std::lock_guard<std::mutex> lock(mutex_mb);
    // Records go first: if they are refused, no slice is marked done without them.
    if (!store::merge_records(store_mb, records))
        return false;
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (slices[i] && !done_mb[i]) {
            // With flags 0110 and incoming 0011 only the last slice is new, and the count goes
            // from 2 to 3.
            done_mb[i] = 1;
            ++count_mb;
        }
    return true;
}

bool done_slices_tp::is_done(std::int32_t slice) const
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    return done_mb.at(static_cast<std::size_t>(slice)) != 0;
}

std::int32_t done_slices_tp::count() const
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    return count_mb;
}

std::vector<std::uint8_t> done_slices_tp::slices() const
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    return done_mb;
}

std::vector<store::kept_record_tp> done_slices_tp::records() const
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    return store::kept_records(store_mb);
}

std::vector<double> done_slices_tp::least_s() const
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    std::vector<double> least(store_mb.bins_mb.size(), std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < least.size(); ++k)
        if (const s_vp_tp* r = store_mb.bins_mb[k].get())
            least[k] = r->s_mb;
    return least;
}

void done_slices_tp::move_into(min_s_vps_tp& store)
{
    const std::lock_guard<std::mutex> lock(mutex_mb);
    store::merge_into(store, store_mb);
}

}  // namespace run
