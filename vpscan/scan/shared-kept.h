// What the threads (or processes) of one scan tell each other: the least s
// that any of them has actually kept in each bin, and whether to stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace scan {

// The least s kept so far in every bin by any participant, +inf where none.
// A participant may skip a group of offers only when its lower bound is
// strictly above such an s: the group then holds nothing that could be the
// bin's first least s, which some participant has beaten for sure. (An equal
// s from a later slice must never hide an earlier offer, hence "strictly".)
class shared_kept_tp {
public:
    explicit shared_kept_tp(std::size_t n_bins);

    // s was kept in bin k (a NaN says nothing and is ignored); true when it
    // is the new least, which counts one version.
    bool offer(std::int32_t k, double s);

    double least(std::int32_t k) const
    {
        return least_mb[static_cast<std::size_t>(k)].load(std::memory_order_relaxed);
    }
    std::size_t size() const { return least_mb.size(); }

    // Counts the improvements, so that a reader can tell cheaply that nothing changed.
    std::uint64_t version() const { return version_mb.load(std::memory_order_acquire); }

    // The same for each chunk of bins_per_chunk bins, so that a reader
    // looks again only at the chunks that changed. A chunk's count is raised
    // after its new least s is stored: a reader that sees the count sees
    // the s.
    static constexpr std::int32_t bins_per_chunk = 64;
    std::size_t n_chunks() const { return chunk_versions_mb.size(); }
    std::uint64_t chunk_version(std::size_t chunk) const
    {
        return chunk_versions_mb[chunk].load(std::memory_order_acquire);
    }

private:
    std::vector<std::atomic<double>> least_mb;
    std::vector<std::atomic<std::uint64_t>> chunk_versions_mb;
    std::atomic<std::uint64_t> version_mb{0};
};

// Handed to the slice scan: the shared kept s (or none), a flag that ends
// the scan early (between amplitude pairs) when set, and whether blocks of a
// row may be skipped on the strength of an earlier row (the anchor rows of
// fast-scan.cpp; off only to compare the two).
struct scan_sharing_tp {
    shared_kept_tp* kept = nullptr;
    const std::atomic<bool>* stop = nullptr;
    bool anchor_rows = true;
    // Counts the beta_0 rows scanned (n_steps of them an amplitude pair, and
    // as many more before the equal-index pair's, n_steps (n_steps + 1) a
    // slice), so that a run can tell how far it is inside its first slices;
    // none if null.
    std::atomic<std::int64_t>* rows = nullptr;

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    void count_rows(std::int64_t n) const
    {
        if (rows)
            rows->fetch_add(n, std::memory_order_relaxed);
    }
};

}  // namespace scan
