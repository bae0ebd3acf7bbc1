// Runs one piece of work on several threads at once (this one among them)
// and waits for all: the work takes its bins from a shared counter, so more
// threads than bins would only idle.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace frontier {

template <typename work_tp>
void on_threads(int n_threads, std::size_t n_bins, const work_tp& work)
{
    const int threads = std::max(1, std::min<int>(n_threads, static_cast<int>(n_bins)));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

}  // namespace frontier
