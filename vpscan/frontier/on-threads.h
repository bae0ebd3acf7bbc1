// Runs one piece of work on several threads at once (this one among them)
// and waits for all: the work takes its bins from a shared counter, so more
// threads than bins would only idle.
//
// Nothing starts before every thread has: a thread the system cannot start
// (a memory or process limit) leaves the others to return without working,
// and its std::system_error goes on to the caller once all are joined, so
// that the run ends with one line and no half-done work. A failure inside
// the work (out of memory) goes on to the caller the same way, once the
// other threads have run out of bins.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace frontier {

template <typename work_tp>
void on_threads(int n_threads, std::size_t n_bins, const work_tp& work)
{
    const int threads = std::max(1, std::min<int>(n_threads, static_cast<int>(n_bins)));
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false, abandoned = false;
    std::exception_ptr failure;
    const auto keep_failure = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failure)
            failure = std::current_exception();
    };
    const auto guarded = [&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            opened.wait(lock, [&] { return open; });
            if (abandoned)
                return;
        }
        try {
            work();
        } catch (...) {
            keep_failure();
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<std::size_t>(threads - 1));
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(guarded);
    } catch (...) {
        keep_failure();
        const std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    guarded();
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace frontier
