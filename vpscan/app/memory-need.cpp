/*
 * Compares a low estimate of a run's memory with the process's own limits and words the refusal
 * when it doesn't fit.
 */
#include "vpscan/app/memory-need.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace app {

std::uint64_t memory_need(const scan_options_tp& options, int n_threads)
{
    // Widened to 64 bits before multiplying, as the products can exceed an int.
    const auto bins = static_cast<std::uint64_t>(options.n_bins);
    // The scan's threads: no more than its slices, one a step.
    const auto threads = static_cast<std::uint64_t>(std::clamp(n_threads, 1, options.n_steps));
    // For 100 steps, 1000 bins and one thread: 1000 * 80 + 100 * 300 = 110000 bytes; refining adds
    // 200000.
    std::uint64_t need = bins * (40 + 40 * threads) + static_cast<std::uint64_t>(options.n_steps) * 300;
    if (options.refine)
        need += bins * 200;
    return need;
}

std::optional<std::uint64_t> memory_limit()
{
    std::optional<std::uint64_t> least;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        // A limit that can't be read counts as none. The soft limit is used, the one the system
        // enforces.
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            least = std::min<std::uint64_t>(least.value_or(limit.rlim_cur), limit.rlim_cur);
    }
    return least;
}

std::optional<std::string> memory_refusal(const scan_options_tp& options, int n_threads)
{
    const std::optional<std::uint64_t> limit = memory_limit();
    const std::uint64_t need = memory_need(options, n_threads);
    // Without a limit no run is refused, however large; a need equal to the limit passes.
    if (!limit || need <= *limit)
        return std::nullopt;
    char text[160];
    std::snprintf(text, sizeof text, "not enough memory for %d steps and %d bins: about %.1f GB needed, %.1f GB allowed",
                  options.n_steps, options.n_bins, static_cast<double>(need) / 1e9,
                  static_cast<double>(*limit) / 1e9);
    return text;
}

}  // namespace app
