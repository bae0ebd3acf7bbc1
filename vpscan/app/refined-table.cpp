/*
 * Refines the rows of a store, reports the cost on standard error and prints the resulting table
 * on standard output, so that the table can be redirected alone. refined_rows() comes first; its
 * result goes to write_refined_table() together with the same store, because the added bins are
 * found by comparing the two.
 */
#include "vpscan/app/refined-table.h"

#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace app {

namespace {

// A row without a value is an empty bin and is not counted.
std::int64_t occupied_bins(const std::vector<std::optional<frontier::row_tp>>& rows)
{
    std::int64_t occupied = 0;
    for (const auto& row : rows)
        occupied += row ? 1 : 0;
    return occupied;
}

std::string bins_text(std::int64_t n) { return std::to_string(n) + (n == 1 ? " bin" : " bins"); }

}  // namespace

std::optional<std::vector<std::optional<frontier::row_tp>>> refined_rows(const min_s_vps_tp& store, int n_threads,
                                                                         bool (*stopped)())
{
    const auto rows = frontier::rows_of(store);
    const std::int64_t occupied = occupied_bins(rows);
    std::cerr << "vpscan: refining " << occupied << " bins on " << n_threads
              << (n_threads == 1 ? " thread\n" : " threads\n") << std::flush;
    const auto start = std::chrono::steady_clock::now();
    frontier::refine_statistics_tp statistics;
    auto refined = frontier::refine(rows, n_threads, &statistics, store.vp_max_mb, stopped);
    // A stopped refinement is dropped whole, so a caller never gets a partly refined table.
    if (statistics.stopped)
        return std::nullopt;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds.count());
    std::cerr << "vpscan: refined " << occupied << " bins in " << time << " s: "
              << statistics.lowered << " lowered, " << bins_text(statistics.added) << " added, " << statistics.passes << " passes, "
              << statistics.starts << " starts, " << statistics.evaluations << " evaluations\n"
              << std::flush;
    return refined;
}

// A difference of two counts, not a comparison bin by bin: 950 occupied in the store and 953 after
// refining give 3. The store's rows are built anew for it.
std::int64_t added_bins(const min_s_vps_tp& store, const std::vector<std::optional<frontier::row_tp>>& rows)
{
    return occupied_bins(rows) - occupied_bins(frontier::rows_of(store));
}

std::string added_note(std::int64_t added)
{
    // Empty text for zero or less lets the caller append the note without a test.
    return added > 0 ? ", " + bins_text(added) + " added by the refinement" : "";
}

void write_refined_table(const min_s_vps_tp& store, const std::vector<std::optional<frontier::row_tp>>& refined,
                         const std::string& description)
{
    // Without a description the count of added bins is left out as well, and the output begins
    // with the header.
    if (!description.empty())
        std::cout << "# " << description << added_note(added_bins(store, refined)) << '\n';
    std::cout << table_header << std::flush;
    frontier::write_rows(std::cout, refined);
}

}  // namespace app
