/*
 * Builds the progress display only in start(), when the slice and thread counts are known; start()
 * must come before the other calls, which dereference it.
 */
#include "vpscan/app/scan-progress.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

namespace app {

void scan_progress_tp::start(std::int32_t total_slices, int n_threads, std::int32_t restored, int n_processes)
{
    const std::string description =
        n_processes > 1 ? description_mb + ", " + std::to_string(n_processes) + " processes" : description_mb;
    progress_mb.emplace(std::cerr, description, total_slices, n_threads, isatty(STDERR_FILENO) == 1,
                        std::chrono::seconds(30), restored);
}

}  // namespace app
