// SIGTERM and SIGINT in every phase of a run: the scan inside a top tile of
// a large grid on two threads, the refinement of a million bins, the proofs
// of ten thousand; each ends within a second or so with the documented line,
// status 128 + the signal and nothing on standard output. The time from the
// signal to the exit is printed (the bound asserted is loose for loaded
// machines).
#include "tests/support/run-program.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string last_line(const std::string& text)
{
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(stop_program, every_phase_stops_within_a_second)
{
    const struct {
        std::string phase;
        std::vector<std::string> arguments;
        std::string phase_line;  // on standard error when the phase has begun; empty: from the start
        int after_ms;            // then this long before the signal
        int signal_number;
        std::string said;        // the last line on standard error
    } cases[] = {
        {"the scan, 30 000 steps on 2 threads", {"--steps", "30000", "--bins", "1000", "--threads", "2"}, "", 1500,
         SIGTERM, "vpscan: interrupted by SIGTERM: no table written"},
        // From the run's first line: before it, an MPI build may still be
        // starting MPI, whose start the handlers come after.
        {"the scan at its start, 30 000 steps on 2 threads", {"--steps", "30000", "--bins", "1000", "--threads", "2"},
         "30000 slices on 2 threads", 0, SIGINT, "vpscan: interrupted by SIGINT: no table written"},
        {"the refinement of 10^6 bins", {"--steps", "10", "--bins", "1000000", "--refine", "--threads", "2"},
         "vpscan: refining", 500, SIGTERM, "vpscan: interrupted by SIGTERM while refining: no table written"},
        {"the refinement before the proofs", {"--bins", "10000", "--certify", "1e-4", "--threads", "2"},
         "vpscan: refining", 100, SIGINT, "vpscan: interrupted by SIGINT while certifying: no table written"},
        {"the proofs of 10^4 bins", {"--bins", "10000", "--certify", "1e-4", "--threads", "2"}, "vpscan: certifying",
         500, SIGTERM, "vpscan: interrupted by SIGTERM while certifying: no table written"},
    };
    for (const auto& c : cases) {
        const std::string folder = ::testing::TempDir() + "stop-phases";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string out = folder + "/out", err = folder + "/err";
        const pid_t child = run_program::start(VPSCAN_PATH, c.arguments, out, err);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!c.phase_line.empty() && run_program::read_file(err).find(c.phase_line) == std::string::npos
               && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
        const auto signalled = std::chrono::steady_clock::now();
        kill(child, c.signal_number);
        const int status = run_program::wait_for(child);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        std::printf("%-50s %.3f s from the signal to the exit\n", c.phase.c_str(), seconds);
        const std::string said = run_program::read_file(err);
        EXPECT_NE(said.find(c.phase_line), std::string::npos) << c.phase << ": the phase never began";
        EXPECT_EQ(status, 128 + c.signal_number) << c.phase << ": " << said;
        EXPECT_LT(seconds, 3.0) << c.phase << ": the stop was not prompt";
        EXPECT_EQ(last_line(said), c.said) << c.phase;
        EXPECT_EQ(run_program::read_file(out), "") << c.phase;
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
