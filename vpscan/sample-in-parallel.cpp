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
    candidates.erase(std::remove(candidates.begin(), candidates.end(), nullptr), candidates.end());
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& x, const auto& y) { return offered_before(*x, *y); });
    std::unique_ptr<s_vp_tp> kept;
    for (std::unique_ptr<s_vp_tp>& offer : candidates)
        // As try_to_store decides: "not (new >= kept)", so a NaN takes the bin.
        if (!kept || !(offer->s_mb >= kept->s_mb))
            kept = std::move(offer);
    return kept;
}

void merge_into(min_s_vps_tp& whole, min_s_vps_tp& part)
{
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
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool sample_in_parallel(min_s_vps_tp& store, const parallel_run_tp& run)
{
    const std::int32_t n_steps = store.n_steps_mb;
    const std::size_t n_bins = store.bins_mb.size();
    const int n_threads = std::max(1, std::min<int>(run.n_threads, n_steps));
    std::atomic<bool> own_stop{false};
    std::atomic<bool>& stop = run.stop ? *run.stop : own_stop;
    shared_kept_tp shared(n_bins);
    std::atomic<std::int32_t> next_slice{0}, slices_done{0};
    std::mutex mutex;
    std::condition_variable changed;
    int running = n_threads;
    std::exception_ptr failure;

    std::vector<std::unique_ptr<min_s_vps_tp>> parts;
    for (int t = 0; t < n_threads; ++t)
        parts.push_back(std::make_unique<min_s_vps_tp>(n_steps, static_cast<std::int32_t>(n_bins),
                                                       store.arithmetic_mb));
    const auto work = [&](min_s_vps_tp& part) {
        try {
            // Slices come in increasing order to each thread (see the header).
            for (std::int32_t i_a_0 = next_slice++; i_a_0 < n_steps && !stop; i_a_0 = next_slice++) {
                scan_slice(part, n_steps, i_a_0, run.path, {&shared, &stop});
                if (!stop)
                    ++slices_done;
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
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
                lock.unlock();
                run.watch(slices_done.load());
                lock.lock();
            }
    }
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    if (stop)
        return false;
    for (const std::unique_ptr<min_s_vps_tp>& part : parts)
        merge_into(store, *part);
    return true;
}
