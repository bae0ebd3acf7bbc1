/*
 * Takes the store's rows, refines them on the given threads and prints the table to standard
 * output, while counts and timing go to standard error and so stay out of a redirected table.
 */
#include "vpscan/frontier/refined-table.h"

#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"

#include <chrono>
#include <cstdio>
#include <iostream>

std::vector<std::optional<frontier::row_tp>> refined_rows(const min_s_vps_tp& store, int n_threads)
{
    const auto rows = frontier::rows_of(store);
    std::int64_t occupied = 0;
    // An empty optional is a bin without a row; it is passed on with the rest and only left out of
    // this count.
    for (const auto& row : rows)
        occupied += row ? 1 : 0;
    std::cerr << "vpscan: refining " << occupied << " bins on " << n_threads
              << (n_threads == 1 ? " thread\n" : " threads\n") << std::flush;
    const auto start = std::chrono::steady_clock::now();
    frontier::refine_statistics_tp statistics;
    const auto refined = frontier::refine(rows, n_threads, &statistics, store.vp_max_mb);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds.count());
    std::cerr << "vpscan: refined " << occupied << " bins in " << time << " s: "
              << statistics.lowered << " lowered, " << statistics.passes << " passes, "
              << statistics.starts << " starts, " << statistics.evaluations << " evaluations\n"
              << std::flush;
    return refined;
}

void write_refined_table(const min_s_vps_tp& store, int n_threads)
{
    // Refined before the header goes out, so that an exception from the refinement leaves standard
    // output untouched.
    const auto refined = refined_rows(store, n_threads);
    std::cout << table_header << std::flush;
    frontier::write_rows(std::cout, refined);
}
