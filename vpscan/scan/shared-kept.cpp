/*
 * Lowers a bin's least s by compare-and-swap, then publishes the change through two counts.
 */
#include "vpscan/scan/shared-kept.h"

#include <limits>

namespace scan {

// The number of chunks rounds up: 65 bins make two.
shared_kept_tp::shared_kept_tp(std::size_t n_bins)
    : least_mb(n_bins), chunk_versions_mb((n_bins + bins_per_chunk - 1) / bins_per_chunk)
{
    for (std::atomic<double>& s : least_mb)
        s.store(std::numeric_limits<double>::infinity(), std::memory_order_relaxed);
    for (std::atomic<std::uint64_t>& v : chunk_versions_mb)
        v.store(0, std::memory_order_relaxed);
}

bool shared_kept_tp::offer(std::int32_t k, double s)
{
    std::atomic<double>& least = least_mb[static_cast<std::size_t>(k)];
    double current = least.load(std::memory_order_relaxed);
    // "s < current" is false for a NaN on either side: nothing to share then.
    while (s < current) {
        // A failed exchange reloads current, so the loop ends once another thread has stored an s
        // as low.
        if (least.compare_exchange_weak(current, s, std::memory_order_relaxed)) {
            chunk_versions_mb[static_cast<std::size_t>(k / bins_per_chunk)].fetch_add(
                1, std::memory_order_release);
            // Raised last: a reader that sees this count through version() finds the chunk's
            // raised too.
            version_mb.fetch_add(1, std::memory_order_release);
            return true;
        }
    }
    return false;
}

}  // namespace scan
