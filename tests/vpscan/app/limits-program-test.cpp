// vpscan at the process's limits: a memory limit (ulimit -v) that cannot
// hold the run refuses it before any work; threads that cannot start, and
// memory that runs out after the scan, end the run with one line, status 1
// and nothing half written.
#include "tests/support/run-program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string vpscan = run_program::quoted(VPSCAN_PATH);

// The sanitizers' runtimes reserve terabytes of address space: no address
// space limit lets them start.
bool address_space_limits_work()
{
#ifdef VPSCAN_SANITIZED
    return false;
#else
    return true;
#endif
}

std::string last_line(const std::string& text)
{
    const std::size_t end = text.empty() ? 0 : text.size() - 1;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// A thousand threads under a 1 GB address space (each thread's stack takes
// 8 MB of it): the refinement and the proofs cannot start theirs. One line,
// status 1, nothing on standard output, no table and no temporary file.
TEST(limits_program, threads_that_cannot_start)
{
    if (!address_space_limits_work())
        GTEST_SKIP() << "the sanitizers' runtime needs an unlimited address space";
    const std::string folder = ::testing::TempDir() + "threads-" + std::to_string(getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* phase : {"--refine", "--certify 1e-2"}) {
        const run_program::result_tp r = run_program::run("ulimit -v 1000000; " + vpscan + " --steps 20 --bins 2000 "
                                                          + phase + " --threads 1000 --output "
                                                          + run_program::quoted(folder + "/table.txt"));
        EXPECT_EQ(r.status, 1) << phase << ": " << r.err;
        EXPECT_EQ(r.out, "") << phase;
        EXPECT_EQ(last_line(r.err), "vpscan: cannot start 1000 threads: Resource temporarily unavailable") << phase;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << phase;
        EXPECT_TRUE(fs::is_empty(folder)) << phase;
        // And on standard output: not even the comment line.
        const run_program::result_tp plain = run_program::run("ulimit -v 1000000; " + vpscan
                                                              + " --steps 20 --bins 2000 " + phase + " --threads 1000");
        EXPECT_EQ(plain.status, 1) << phase;
        EXPECT_EQ(plain.out, "") << phase;
    }
    fs::remove_all(folder);
}

// Bins that a 4 GB limit cannot hold: refused at once, in one line.
TEST(limits_program, a_run_beyond_the_memory_limit_is_refused_before_any_work)
{
    if (!address_space_limits_work())
        GTEST_SKIP() << "the sanitizers' runtime needs an unlimited address space";
    const struct {
        const char* options;
        const char* message;
    } cases[] = {
        {"--bins 100000000", "vpscan: not enough memory for 100 steps and 100000000 bins: about 8.0 GB needed, "
                             "4.0 GB allowed\n"},
        {"--bins 20000000 --steps 40 --refine", "vpscan: not enough memory for 40 steps and 20000000 bins: about "
                                                "5.6 GB needed, 4.0 GB allowed\n"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const run_program::result_tp r = run_program::run("ulimit -v 3906250; " + vpscan + " " + c.options);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 1) << c.options;
        EXPECT_EQ(r.out, "") << c.options;
        EXPECT_EQ(r.err, c.message) << c.options;
        EXPECT_LT(seconds.count(), 5) << c.options;
    }
}

}  // namespace
