/*
 * Scans slices of a grid on several threads. Each thread draws the next index from a shared
 * counter, scans that slice into its own store and commits it to `done`, while the calling thread
 * waits and runs the watch callback. The threads share the kept s, a stop flag and, under the
 * mutex, the count of running threads and the first exception. All threads are joined before a
 * result or a failure leaves the function.
 */
#include "vpscan/run/sample-in-parallel.h"

#include "vpscan/scan/fast-scan.h"
#include "vpscan/scan/shared-kept.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

namespace run {

int usable_processors()
{
    cpu_set_t set;
    // The affinity mask counts only the processors this process is allowed, which can be fewer
    // than the machine has. If it cannot be read, the hardware count serves, and that may be 0
    // when unknown.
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
    // No more threads than slices, but at least one: 8 threads for 3 slices become 3, and with no
    // slices one thread starts and ends at once.
    const int n_threads =
        std::max(1, std::min<int>(run.n_threads, static_cast<int>(slices.size())));
    std::atomic<bool> own_stop{false};
    // A failure in a thread also sets this flag, so the caller's own flag can be true after an
    // exception.
    std::atomic<bool>& stop = run.stop ? *run.stop : own_stop;
    std::unique_ptr<scan::shared_kept_tp> own_shared;
    if (!run.shared)
        own_shared = std::make_unique<scan::shared_kept_tp>(static_cast<std::size_t>(done.n_bins()));
    scan::shared_kept_tp& shared = run.shared ? *run.shared : *own_shared;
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
        parts.push_back(std::make_unique<min_s_vps_tp>(n_steps, done.n_bins(), done.arithmetic(),
                                                       done.vp_max()));
    const auto work = [&](min_s_vps_tp& part) {
        try {
            // Slices come in increasing order to each thread (see the header).
            for (std::size_t next = next_slice++; next < slices.size() && !stop; next = next_slice++) {
                scan::scan_slice(part, n_steps, slices[next], run.path, {&shared, &stop, true, run.rows});
                // The scan may have been cut short by the flag, so this slice is not committed;
                // `done` must hold whole slices only.
                if (stop)
                    break;
                done.commit(slices[next], part);
                ++slices_done;
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            // Only the first exception is kept, as just one can be rethrown.
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
        // Changing the count under the mutex keeps the waiting thread from missing the last
        // notification between its check and its sleep.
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
        // wait_for gives false when the interval passes with threads still running, which is the
        // moment to call watch.
        while (!changed.wait_for(lock, run.interval, [&] { return running == 0; }))
            if (run.watch) {
                // The mutex is released during the callback, so that threads can finish while it
                // does slow work such as writing a checkpoint.
                lock.unlock();
                run.watch(slices_done.load());
                lock.lock();
            }
    }
    for (std::thread& thread : threads)
        thread.join();
    // After the joins no thread can still write `failure`.
    if (failure)
        std::rethrow_exception(failure);
    return !stop;
}

bool sample_in_parallel(min_s_vps_tp& store, const parallel_run_tp& run)
{
    done_slices_tp done(store.n_steps_mb, static_cast<std::int32_t>(store.bins_mb.size()),
                        store.arithmetic_mb, store.vp_max_mb);
    // On an early stop the finished slices are discarded with the local `done`, and `store` is
    // left untouched.
    if (!sample_in_parallel(done, run))
        return false;
    done.move_into(store);
    return true;
}

}  // namespace run
