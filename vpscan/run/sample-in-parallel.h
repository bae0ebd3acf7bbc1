// The whole grid on several threads: slices handed out in increasing order
// as threads come free, each thread with a store of its own, kept s shared
// between them, and the stores merged into the one that offering every
// configuration in grid order would leave.
#pragma once

#include "vpscan/scan/bin-screen.h"
#include "vpscan/scan/path-choice.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/store/kept-records.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/scan/shared-kept.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace run {

// Why the merged stores equal the one-thread store
// ================================================
// Let W be the first offer, in grid order, with the least s of bin k: the
// record the one-thread store keeps. W's slice is scanned by one thread,
// which scans its slices in increasing order, so every offer its store saw
// before W in that bin came earlier in grid order and has a larger s; every
// shared s is an s actually kept, at least s_W, and is taken as
// nextafter(s, +inf) > s_W. So W's group is not skipped, W is offered and
// kept, and nothing later in that thread displaces it (equal s never do).
// Every other thread's record of bin k has s > s_W, or s = s_W and a later
// grid position; the merge takes the least s, ties to the earlier position.
// Checked by tests/vpscan/run/sample-in-parallel-test.cpp for 2, 3 and 8 threads.

// The number of processors this process may run on (at least 1).
int usable_processors();

struct parallel_run_tp {
    int n_threads = 1;
    simd_path_tp path = scan::chosen_simd_path();
    // Set by the caller (or its watcher) to end the scan early.
    std::atomic<bool>* stop = nullptr;
    // Called from the calling thread about every `interval` while the
    // threads work, with the number of slices this call has finished.
    std::function<void(std::int32_t slices_done)> watch;
    std::chrono::milliseconds interval{250};
    // The slices to scan, in increasing order; empty: every slice not done yet.
    std::vector<std::int32_t> slices;
    // Kept s shared beyond this call (other processes feed it too); null:
    // the call's own. Either way it starts from the done slices' least s.
    scan::shared_kept_tp* shared = nullptr;
    // Counts the beta_0 rows the threads scan (see scan_sharing_tp); none if null.
    std::atomic<std::int64_t>* rows = nullptr;
};

// Scans the run's slices of done's grid (n_steps >= 2 values per index) on
// run.n_threads threads and commits each finished slice to `done`: each
// thread scans a slice into a store of its own, emptied by the commit (see
// the argument above: it holds for stores that start empty at every slice).
// Returns false when run.stop was set before the end; `done` then holds the
// slices that finished, exactly. An exception in a thread (out of memory)
// stops the others and is rethrown here.
bool sample_in_parallel(done_slices_tp& done, const parallel_run_tp& run);

// Every slice of the store's grid, merged into `store` (empty), which is
// left exactly as sample() would leave it. False, with the store
// incomplete, when run.stop was set before the end.
bool sample_in_parallel(min_s_vps_tp& store, const parallel_run_tp& run);

}  // namespace run
