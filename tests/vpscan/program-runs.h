// What vpscan's program tests share: the program's path, the tables and
// progress texts a run should write, and starting a run in the background.
#pragma once

#include "vpscan/min-s-vps.h"
#include "vpscan/s-vp.h"
#include "tests/support/run-program.h"
#include "tests/vpscan/store-fixture.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace program_runs {

inline const std::string vpscan = run_program::quoted(VPSCAN_PATH);

// What output() writes for a store, with the given significant digits.
inline std::string table_of(const min_s_vps_tp& store, int digits = 6)
{
    std::ostringstream table;
    table.precision(digits);
    std::streambuf* saved = std::cout.rdbuf(table.rdbuf());
    const std::streamsize saved_precision = std::cout.precision(digits);
    store.output();
    std::cout.precision(saved_precision);
    std::cout.rdbuf(saved);
    return table.str();
}

// The table that output() writes for the store the literal offers leave.
inline std::string fixture_table()
{
    return table_of(*store_fixture::rebuild(store_fixture::read_file(STORE_FIXTURE_PATH)));
}

inline std::string description(int n_steps, int n_bins, const char* arithmetic)
{
    return std::string("vpscan ") + QAVRIN_VERSION + ", " + std::to_string(n_steps) + " steps, "
           + std::to_string(n_bins) + " bins, " + arithmetic + " arithmetic";
}

inline std::string progress_of(const std::string& label, int n_steps)
{
    std::string text = label + ":";
    for (int i = 0; i < n_steps; ++i)
        text.append(" ").append(std::to_string(i));
    return text + "\n";
}

inline std::string expected_progress() { return progress_of("100 steps", 100); }

// The progress of a run other than the fixed one, off a terminal: a first
// line with the slices and threads, a last one with the time taken, and
// between them (on long runs) lines of how far it has come.
inline ::testing::AssertionResult plain_progress(const std::string& text, const std::string& label,
                                                 int n_slices, int n_threads)
{
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    const std::string first = label + ": " + std::to_string(n_slices) + " slices on "
                              + std::to_string(n_threads) + (n_threads == 1 ? " thread" : " threads");
    const std::string last = label + ": done, " + std::to_string(n_slices) + " slices in ";
    if (got.size() < 2 || got.front() != first || got.back().rfind(last, 0) != 0
        || !::testing::internal::RE::FullMatch(got.back().substr(last.size()), "[0-9]+:[0-5][0-9]:[0-5][0-9]")
        || text.back() != '\n')
        return ::testing::AssertionFailure() << "progress text:\n" << text << "expected first " << first;
    for (std::size_t i = 1; i + 1 < got.size(); ++i)
        if (got[i].rfind(label + ": ", 0) != 0 || got[i].find(" slices, ") == std::string::npos)
            return ::testing::AssertionFailure() << "progress line " << i << ": " << got[i];
    return ::testing::AssertionSuccess();
}

inline std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

inline std::string after_first_line(const std::string& text)
{
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? "" : text.substr(end + 1);
}

// The line after the fixed run's progress: the bins whose s the compatible
// arithmetic gets wrong, worked out here from the literal offers' store and
// the accurate arithmetic (bin 83 alone: its s is negative).
inline std::string expected_note()
{
    const auto store = store_fixture::rebuild(store_fixture::read_file(STORE_FIXTURE_PATH));
    const s_vp_tp& kept = *store->bins_mb[83];
    s_vp_tp exact(kept.i_a_0_mb, kept.i_b_0_mb, kept.i_beta_0_mb, kept.i_beta_1_mb, kept.i_gamma_0_mb,
                  kept.i_gamma_1_mb, kept.i_max_mb);
    refigure_accurately(exact);
    EXPECT_LT(kept.s_mb, 0);
    EXPECT_GT(exact.s_mb, 0);
    std::ostringstream line;
    line << "vpscan: note: the compatible arithmetic gets s wrong in bin 83: bin 83 holds s = "
         << kept.s_mb << " where that configuration's exact s is " << exact.s_mb
         << " (vpscan --arithmetic accurate gives the accurate table, vpscan --refine the "
            "continuous frontier)\n";
    return line.str();
}

// Starts vpscan with the arguments, its standard output and error to files;
// returns its process.
inline pid_t start_vpscan(const std::vector<std::string>& arguments, const std::string& out,
                          const std::string& err)
{
    return run_program::start(VPSCAN_PATH, arguments, out, err);
}

using run_program::wait_for;

}  // namespace program_runs
