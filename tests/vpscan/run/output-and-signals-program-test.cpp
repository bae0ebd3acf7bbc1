// vpscan's table written whole or not at all, and the run's end on a
// signal: the table's file, a full disk, a closed standard error, signals
// early, in the middle and at large grids.
#include "tests/support/run-program.h"
#include "tests/vpscan/program-runs.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace program_runs;

TEST(vpscan_program, full_disk_is_a_failure)
{
    const run_program::result_tp r = run_program::run(vpscan, "/dev/full");
    EXPECT_EQ(r.status, 1);
    const std::string message =
        "vpscan: writing the table to standard output failed: No space left on device\n";
    ASSERT_GE(r.err.size(), message.size());
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message);
    EXPECT_EQ(r.err.substr(0, r.err.size() - message.size()), expected_progress());
}

// SIGINT or SIGTERM in the middle of a long run: it ends within a moment,
// says so, and writes no table.
TEST(vpscan_program, an_interrupted_run_writes_no_table)
{
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const std::string out = ::testing::TempDir() + "interrupted.out";
        const std::string err = ::testing::TempDir() + "interrupted.err";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As from an interactive shell: SIGINT not ignored.
            std::signal(SIGINT, SIG_DFL);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
                _exit(127);
            execl(VPSCAN_PATH, VPSCAN_PATH, "--steps", "400", "--threads", "2", nullptr);
            _exit(127);
        }
        usleep(400 * 1000);
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(child, signal_number), 0);
        int raw = 0;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        EXPECT_LT(seconds, 3.0) << "signal " << signal_number;
        ASSERT_TRUE(WIFEXITED(raw)) << "signal " << signal_number;
        EXPECT_EQ(WEXITSTATUS(raw), 128 + signal_number);
        EXPECT_EQ(run_program::read_file(out), "");
        const std::string text = run_program::read_file(err);
        const std::string said = std::string("vpscan: interrupted by ")
                                 + (signal_number == SIGINT ? "SIGINT" : "SIGTERM") + ": no table written\n";
        ASSERT_GE(text.size(), said.size());
        EXPECT_EQ(text.substr(text.size() - said.size()), said);
        std::remove(out.c_str());
        std::remove(err.c_str());
    }
}

// --output: the table whole in its file, nothing on standard output, no
// temporary file left; a folder that cannot take it refused before work.
TEST(vpscan_program, output_file_is_whole_or_absent)
{
    const std::string folder = ::testing::TempDir() + "output-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/table.txt";
    const run_program::result_tp on_stdout = run_program::run(vpscan + " --steps 30 --bins 50");
    const run_program::result_tp to_file = run_program::run(vpscan + " --steps 30 --bins 50 --output " + run_program::quoted(file));
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(run_program::read_file(file), on_stdout.out);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left";
    const run_program::result_tp missing = run_program::run(vpscan + " --steps 30 --output /no/such/folder/t.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "vpscan: cannot write the table to /no/such/folder/t.txt: No such file or directory\n");
    // Stopped before the end: no table under the name.
    const std::string stopped = folder + "/stopped.txt";
    const pid_t child = start_vpscan({"--steps", "300", "--output", stopped}, folder + "/out", folder + "/err");
    usleep(300 * 1000);
    kill(child, SIGTERM);
    if (wait_for(child) != 0) {
        EXPECT_FALSE(std::filesystem::exists(stopped));
    }
    std::filesystem::remove_all(folder);
}

// SIGKILL while the table is being written, at moments from the first byte
// of the temporary file on: FILE is then absent or the whole table, never a
// part of one. At least one kill has to land inside the write for the test
// to mean anything.
TEST(vpscan_program, output_killed_during_the_final_write_is_absent_or_whole)
{
    const std::string folder = ::testing::TempDir() + "output-kill-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::vector<std::string> grid = {"--steps", "40", "--bins", "300000", "--vp-max", "0.0834",
                                           "--digits", "17"};
    std::string whole_table;
    for (const std::string& word : grid)
        whole_table += " " + word;
    whole_table = run_program::run(vpscan + whole_table).out;
    ASSERT_GT(whole_table.size(), 1000000u);
    const std::string file = folder + "/table.txt";
    // The temporary file holds bytes once the final write has begun.
    const auto writing = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::error_code ignored;
            if (entry.path().filename().string().rfind(".table.txt.", 0) == 0
                && std::filesystem::file_size(entry.path(), ignored) > 0)
                return true;
        }
        return false;
    };
    int absent = 0, whole = 0;
    for (const int delay_us : {0, 1000, 10000, 100000, 1000000}) {
        std::filesystem::remove(file);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove(entry.path());
        std::vector<std::string> arguments = grid;
        arguments.insert(arguments.end(), {"--output", file});
        const pid_t child = start_vpscan(arguments, folder + "/../kill-out", folder + "/../kill-err");
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!writing() && !std::filesystem::exists(file) && std::chrono::steady_clock::now() < give_up)
            usleep(50);
        usleep(static_cast<useconds_t>(delay_us));
        kill(child, SIGKILL);
        wait_for(child);
        if (std::filesystem::exists(file)) {
            ++whole;
            EXPECT_EQ(run_program::read_file(file), whole_table) << "killed " << delay_us << " us into the write";
        } else {
            ++absent;
        }
    }
    std::printf("%d kills inside the write (no table), %d after it (the whole table)\n", absent, whole);
    EXPECT_GT(absent, 0) << "no kill landed inside the final write";
    std::filesystem::remove_all(folder);
}

// A reader of standard error that goes away costs neither the table nor the
// checkpoint: the run ends with status 0, both whole.
TEST(vpscan_program, a_closed_standard_error_keeps_the_table)
{
    const std::string cp = ::testing::TempDir() + "closed-stderr.cp";
    const std::string table = ::testing::TempDir() + "closed-stderr.txt";
    std::remove(cp.c_str());
    const std::string status_file = ::testing::TempDir() + "closed-stderr.status";
    run_program::run("( " + vpscan + " --steps 100 --bins 500 --checkpoint " + run_program::quoted(cp)
                     + "; echo $? > " + run_program::quoted(status_file) + " ) 2>&1 > "
                     + run_program::quoted(table) + " | head -c 20 > /dev/null");
    EXPECT_EQ(run_program::read_file(status_file), "0\n");
    std::remove(status_file.c_str());
    EXPECT_EQ(run_program::read_file(table), run_program::run(vpscan + " --steps 100 --bins 500").out);
    EXPECT_NE(run_program::read_file(cp).find("\nslices " + std::string(100, '1') + "\n"), std::string::npos);
    std::remove(cp.c_str());
    std::remove(table.c_str());
}

// SIGTERM in the first moments of a checkpointed run: the documented end
// (status 143, the line that says so), and no temporary checkpoint left.
TEST(vpscan_program, signals_in_the_first_moments)
{
    for (const int after_us : {0, 2000, 10000, 30000, 60000, 120000}) {
        const std::string folder = ::testing::TempDir() + "early-" + std::to_string(after_us);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const pid_t child = start_vpscan({"--steps", "200", "--checkpoint", folder + "/run.cp"},
                                         folder + "/out", folder + "/err");
        usleep(static_cast<useconds_t>(after_us));
        kill(child, SIGTERM);
        const int status = wait_for(child);
        const std::string said = run_program::read_file(folder + "/err");
        // A signal before main (the loader's first milliseconds) ends the
        // process by its default action, silently; from main on the run says so.
        if (status != 0) {
            EXPECT_EQ(status, 128 + SIGTERM) << after_us << " us: " << said;
        }
        if (status != 0 && !said.empty()) {
            EXPECT_NE(said.find("vpscan: interrupted by SIGTERM"), std::string::npos) << after_us << " us: " << said;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "run.cp" || name == "out" || name == "err") << after_us << " us left " << name;
        }
        std::filesystem::remove_all(folder);
    }
}

// A stop is looked at within an amplitude pair, whose work grows as the
// grid's square: at 30 000 steps SIGTERM ends the run in a moment (0.26 s
// measured; 11.7 s when the stop was looked at only between pairs).
TEST(vpscan_program, a_stop_at_a_large_grid_is_prompt)
{
    const std::string out = ::testing::TempDir() + "large-stop.out", err = ::testing::TempDir() + "large-stop.err";
    const pid_t child = start_vpscan({"--steps", "30000", "--bins", "1000"}, out, err);
    usleep(1500 * 1000);
    const auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    const int status = wait_for(child);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_EQ(status, 128 + SIGTERM) << run_program::read_file(err);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(run_program::read_file(out), "");
    std::remove(out.c_str());
    std::remove(err.c_str());
}

}  // namespace
