/*
 * Shares the slices of a grid search among threads and gathers the least s of each bin. Workers
 * draw slice numbers from one atomic counter, scan into a store of their own and commit each
 * finished slice to the common record of done slices. They also share the kept bounds and a stop
 * flag. The calling thread waits, reports progress, joins the workers and passes on the first
 * failure. The merge functions order records by their place in the scan, so ties do not depend on
 * which store held them.
 */
#include "sample-in-parallel.h"

#include "fast-scan.h"
#include "shared-kept.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

// Within one (i_a_0, i_b_0, beta_0, beta_1, gamma_0): with equal indices
// gamma_1 runs upwards; otherwise the equal-gamma offer comes before the
// crossed one.
std::int32_t position_at_gamma_0(const s_vp_tp& r)
{
    // With unequal indices and gamma_0 = 3, gamma_1 = 3 gives position 0 and any other gamma_1
    // gives 1.
    if (r.i_a_0_mb == r.i_b_0_mb)
        return r.i_gamma_1_mb;
    return r.i_gamma_1_mb == r.i_gamma_0_mb ? 0 : 1;
}

}  // namespace

bool offered_before(const s_vp_tp& x, const s_vp_tp& y)
{
    return std::make_tuple(x.i_a_0_mb, x.i_b_0_mb, x.i_beta_0_mb, x.i_beta_1_mb, x.i_gamma_0_mb,
                           position_at_gamma_0(x))
           < std::make_tuple(y.i_a_0_mb, y.i_b_0_mb, y.i_beta_0_mb, y.i_beta_1_mb,
                             y.i_gamma_0_mb, position_at_gamma_0(y));
}

std::unique_ptr<s_vp_tp> merge_bin(std::vector<std::unique_ptr<s_vp_tp>> candidates)
{
    // Empty bins must go before the sort, whose comparison dereferences both pointers.
    candidates.erase(std::remove(candidates.begin(), candidates.end(), nullptr), candidates.end());
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& x, const auto& y) { return offered_before(*x, *y); });
    std::unique_ptr<s_vp_tp> kept;
    // On equal s the earlier offer stays. The order matters for NaN too: s of 1, NaN, 2 ends with
    // 2, because NaN displaces 1 and any offer displaces NaN.
    for (std::unique_ptr<s_vp_tp>& offer : candidates)
        // As try_to_store decides: "not (new >= kept)", so a NaN takes the bin.
        if (!kept || !(offer->s_mb >= kept->s_mb))
            kept = std::move(offer);
    return kept;
}

void merge_into(min_s_vps_tp& whole, min_s_vps_tp& part)
{
    // Bins are taken out of part, which must have at least as many as whole; an empty bin in whole
    // is dropped by merge_bin.
    for (std::size_t k = 0; k < whole.bins_mb.size(); ++k) {
        if (!part.bins_mb[k])
            continue;
        std::vector<std::unique_ptr<s_vp_tp>> candidates;
        candidates.push_back(std::move(whole.bins_mb[k]));
        candidates.push_back(std::move(part.bins_mb[k]));
        whole.bins_mb[k] = merge_bin(std::move(candidates));
    }
}

int usable_processors()
{
    // The affinity mask counts only processors this process may run on. The fallback can report 0
    // when the number is unknown, hence the lower limit of 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool sample_in_parallel(done_slices_tp& done, const parallel_run_tp& run)
{
    const std::int32_t n_steps = done.n_steps();
    std::vector<std::int32_t> slices = run.slices;
    if (slices.empty())
        for (std::int32_t i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
            if (!done.is_done(i_a_0))
                slices.push_back(i_a_0);
    // Even with no slice left, one thread starts, finds nothing to draw and ends normally.
    const int n_threads =
        std::max(1, std::min<int>(run.n_threads, static_cast<int>(slices.size())));
    std::atomic<bool> own_stop{false};
    // When the caller supplies the flag, a failure in here sets it as well, so the caller sees it
    // raised.
    std::atomic<bool>& stop = run.stop ? *run.stop : own_stop;
    std::unique_ptr<shared_kept_tp> own_shared;
    if (!run.shared)
        own_shared = std::make_unique<shared_kept_tp>(static_cast<std::size_t>(done.n_bins()));
    shared_kept_tp& shared = run.shared ? *run.shared : *own_shared;
    {
        // What the done slices kept is kept for sure.
        const std::vector<double> least = done.least_s();
        for (std::size_t k = 0; k < least.size(); ++k)
            shared.offer(static_cast<std::int32_t>(k), least[k]);
    }
    std::atomic<std::size_t> next_slice{0};
    std::atomic<std::int32_t> slices_done{0};
    std::mutex mutex;
    std::condition_variable changed;
    int running = n_threads;
    std::exception_ptr failure;

    std::vector<std::unique_ptr<min_s_vps_tp>> parts;
    for (int t = 0; t < n_threads; ++t)
        parts.push_back(std::make_unique<min_s_vps_tp>(n_steps, done.n_bins(), done.arithmetic()));
    const auto work = [&](min_s_vps_tp& part) {
        try {
            // Slices come in increasing order to each thread (see the header).
            for (std::size_t next = next_slice++; next < slices.size() && !stop; next = next_slice++) {
                scan_slice(part, n_steps, slices[next], run.path, {&shared, &stop});
                // A raised flag may have cut the scan short, so this slice is not committed and
                // stays undone.
                if (stop)
                    break;
                done.commit(slices[next], part);
                ++slices_done;
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
        // The count changes under the mutex, so the waiting thread cannot miss the last wake-up
        // between its test and its sleep.
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        changed.notify_all();
    };
    std::vector<std::thread> threads;
    try {
        for (int t = 0; t < n_threads; ++t)
            threads.emplace_back(work, std::ref(*parts[static_cast<std::size_t>(t)]));
    } catch (...) {
        // A thread that cannot be started (a process limit): the others stop
        // and are joined before the failure goes on.
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        throw;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!changed.wait_for(lock, run.interval, [&] { return running == 0; }))
            if (run.watch) {
                // The callback runs unlocked, so a slow one does not hold up workers that are
                // finishing.
                lock.unlock();
                run.watch(slices_done.load());
                lock.lock();
            }
    }
    for (std::thread& thread : threads)
        thread.join();
    // After the joins no worker can still write failure, so it is read without the lock.
    if (failure)
        std::rethrow_exception(failure);
    // A stop raised after the last commit also gives false, even though no slice is missing.
    return !stop;
}

bool sample_in_parallel(min_s_vps_tp& store, const parallel_run_tp& run)
{
    done_slices_tp done(store.n_steps_mb, static_cast<std::int32_t>(store.bins_mb.size()),
                        store.arithmetic_mb);
    // A stopped or failed run leaves before move_into, so store gets results only from a complete
    // one.
    if (!sample_in_parallel(done, run))
        return false;
    done.move_into(store);
    return true;
}
