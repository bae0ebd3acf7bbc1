// The rcrdtable program as scripts run it: exit statuses, messages, streams.
#include "tests/support/run-program.h"
#include "tests/support/text-difference.h"
#include "tests/support/usage-text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

using run_program::quoted;
using run_program::run;

const std::string rcrdtable = quoted(RCRDTABLE_PATH);
const std::string literal = quoted(RCRDTABLE_LITERAL_PATH);

// Removes the test's files when the process ends.
struct temp_files_tp {
    std::vector<std::string> paths;
    ~temp_files_tp()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
} temp_files;

std::string temp_file(const std::string& name, const std::string& contents)
{
    // ctest runs tests in parallel processes: the process id keeps them apart.
    const std::string path =
        ::testing::TempDir() + "rcrdtable-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << contents;
    temp_files.paths.push_back(path);
    return path;
}

std::string usage_message(const std::string& program)
{
    return "Usage: " + program + usage_text::after_name();
}

const std::string data = "header\n0 0 0.5 0\n1 1 1.5 1\n";

// `{ rcrdtable ...; cat; } < file`: what rcrdtable leaves unread reaches cat.
std::string with_rest(const std::string& arguments)
{
    return "{ " + rcrdtable + " " + arguments + "; cat; } < " + quoted(temp_file("data", data));
}

TEST(rcrdtable_program, wrong_argument_count_shows_usage_and_reads_nothing)
{
    for (const char* arguments : {"", "1", "1 1", "1 1 1 1"}) {
        const run_program::result_tp r = run(with_rest(arguments));
        EXPECT_EQ(r.status, 0) << arguments;  // cat's status; rcrdtable's below
        EXPECT_EQ(r.out, data) << arguments;
        EXPECT_EQ(r.err, usage_message(RCRDTABLE_PATH) + "\n") << arguments;
        EXPECT_EQ(run(rcrdtable + " " + arguments + " < /dev/null").status, 1) << arguments;
    }
}

TEST(rcrdtable_program, program_name_exactly_as_invoked)
{
    const std::string directory = std::string(RCRDTABLE_PATH).substr(0, std::string(RCRDTABLE_PATH).rfind('/'));
    const run_program::result_tp r = run("cd " + quoted(directory) + " && ./rcrdtable 1 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, usage_message("./rcrdtable") + "\n");
}

struct bad_count_row_tp {
    const char* arguments;
    const char* name;
};

TEST(rcrdtable_program, first_bad_count_is_the_one_reported)
{
    const bad_count_row_tp rows[] = {
        {"0 1 1", "n_blocks"},         {"x y z", "n_blocks"},
        {"-1 1 1", "n_blocks"},        {"1 0 0", "n_lines_per_block"},
        {"1 '2 ' 1", "n_lines_per_block"}, {"1 1 0x10", "n_c12s_per_line"},
        {"1 1 ''", "n_c12s_per_line"}, {"1 1 99999999999999999999", "n_c12s_per_line"},
    };
    for (const bad_count_row_tp& row : rows) {
        const run_program::result_tp r = run(with_rest(row.arguments));
        EXPECT_EQ(r.out, data) << row.arguments;  // nothing read, nothing written
        EXPECT_EQ(r.err, std::string("\"") + row.name
                             + "\" needs to be of type unsigned long and greater or equal to one.\n")
            << row.arguments;
        EXPECT_EQ(run(rcrdtable + " " + row.arguments + " < /dev/null").status, 1) << row.arguments;
    }
}

TEST(rcrdtable_program, averages_and_leaves_the_rest_for_others)
{
    const run_program::result_tp r = run(with_rest("' 1' +1 1"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "0.5 \n\n1 1 1.5 1\n");
    const run_program::result_tp whole = run(rcrdtable + " 1 2 1 < " + quoted(temp_file("d", data)));
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.out, "1 \n");
}

// A record that cannot be read, or a block whose average is beyond double:
// the blocks before it on standard output, the reason on standard error.
TEST(rcrdtable_program, a_failure_mid_run_keeps_the_blocks_before_it)
{
    struct row_tp {
        const char* input;
        const char* err;
    };
    const row_tp rows[] = {
        {"h\n0 0 1 0\n0 0 3 0\n0 0 5 0\n",
         "Record 4 of 4 (number 1 of 4, line 4) cannot be read: the input ended.\n"},
        {"h\n0 0 1 0\n0 0 3 0\n0 0 1e308 0\n0 0 1e308 0\n",
         "Block 2, value 1: the average is beyond the range of double.\n"},
    };
    for (const row_tp& row : rows) {
        const std::string input = temp_file("mid-run", row.input);
        const run_program::result_tp r = run(rcrdtable + " 2 2 1 < " + quoted(input));
        EXPECT_EQ(r.status, 1) << row.err;
        EXPECT_EQ(r.out, "2 \n") << row.err;
        EXPECT_EQ(r.err, row.err);
    }
}

TEST(rcrdtable_program, compressed_input_is_named)
{
    const std::string gzip_file = ::testing::TempDir() + "rcrdtable-" + std::to_string(::getpid())
                                  + ".rcrd.gz";
    const std::string text = temp_file("plain", "h\n0 0 1 0\n");
    ASSERT_EQ(std::system(("gzip -c < " + quoted(text) + " > " + quoted(gzip_file)).c_str()), 0);
    const run_program::result_tp r = run(rcrdtable + " 1 1 1 < " + quoted(gzip_file));
    std::remove(gzip_file.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The hint first: what follows it is only a consequence of the compression.
    const std::string hint = "The input looks gzip-compressed: decompress it first (for example zcat FILE | "
                             "rcrdtable ...). Record 1 of 1 (";
    EXPECT_EQ(r.err.substr(0, hint.size()), hint);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

TEST(rcrdtable_program, full_disk_is_a_failure)
{
    const std::string input = temp_file("full", data);
    const run_program::result_tp r = run(rcrdtable + " 1 1 1 < " + quoted(input), "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Writing standard output failed: No space left on device.\n");
}

TEST(rcrdtable_program, unreadable_standard_input_is_a_failure)
{
    const run_program::result_tp r = run(rcrdtable + " 1 1 1 < /");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Reading standard input failed: Is a directory.\n");
}

TEST(rcrdtable_program, a_reader_that_goes_away_ends_it_by_sigpipe)
{
    std::string many = "h\n";
    for (int i = 0; i < 300000; ++i)
        many += "0 0 0.5 0\n";
    const std::string input = temp_file("many", many);
    const std::string status = temp_file("sigpipe-status", "");
    const run_program::result_tp r =
        run("{ " + rcrdtable + " 300000 1 1 < " + quoted(input) + "; echo $? > " + quoted(status)
            + "; } | head -c 4");
    EXPECT_EQ(r.out, "0.5 ");
    struct sigaction pipe_action {};
    sigaction(SIGPIPE, nullptr, &pipe_action);
    if (pipe_action.sa_handler == SIG_IGN)  // inherited: the write fails with EPIPE instead
        EXPECT_EQ(run_program::read_file(status), "1\n");
    else
        EXPECT_EQ(run_program::read_file(status), "141\n");  // 128 + SIGPIPE
}

TEST(rcrdtable_program, line_too_large_for_the_array)
{
    const run_program::result_tp r = run(with_rest("1 1 18446744073709551615"));
    EXPECT_EQ(r.out, data);  // nothing read
    EXPECT_EQ(r.err, "cannot create std::vector larger than max_size()\n");
    EXPECT_EQ(run(rcrdtable + " 1 1 18446744073709551615 < /dev/null").status, 1);
}

TEST(rcrdtable_program, memory_exhausted_when_the_line_is_made)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // 10^9 values need 8 GB; the address space is limited to 200 MB.
    const run_program::result_tp r = run("ulimit -v 200000; " + with_rest("1 1 1000000000"));
    EXPECT_EQ(r.out, data);
    EXPECT_EQ(r.err, "std::bad_alloc\n");
    const run_program::result_tp status =
        run("ulimit -v 200000; " + rcrdtable + " 1 1 1000000000 < /dev/null");
    EXPECT_EQ(status.status, 1);  // reported, not aborted
}

// Memory exhausted at any point of a run: it either completes with the full
// output, or fails with a message and status 1. Everything is allocated
// before the first read, so a failure comes before anything is read or
// written; in particular a record that lies across the first 1 MiB read
// block, which once made the buffer grow, needs nothing more, and no
// finished block is lost. The limit sweeps the window where allocation fails
// (every MEMORY_SWEEP_STEP_KB kilobytes).
TEST(rcrdtable_program, memory_limits_never_lose_finished_blocks)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits allow";
#endif
    const std::string record = "0 0 0.5 0\n";
    std::string across = "h\n";
    for (int i = 0; i < 200; ++i)
        across += record;
    across += std::string((1 << 20) - across.size() - 5, ' ') + "\n";
    for (int i = 0; i < 100; ++i)
        across += record;
    std::string many = "h\n";
    for (int i = 0; i < 80000; ++i)
        many += "0 0 0.333333 0\n";
    struct case_tp {
        std::string counts, input;
    };
    const case_tp cases[] = {{"300 1 1", across}, {"11428 1 7", many}};
    const std::string rest_file = temp_file("rest", "");
    for (const case_tp& c : cases) {
        const std::string input = temp_file("limited", c.input);
        // The bytes left unread go to rest_file; the status is rcrdtable's.
        const std::string command = "{ " + rcrdtable + " " + c.counts + "; s=$?; wc -c > "
                                    + quoted(rest_file) + "; exit $s; } < " + quoted(input);
        const run_program::result_tp full = run(command);
        ASSERT_EQ(full.status, 0) << c.counts << ": " << full.err;
        int completed = 0, failed = 0;
        for (int limit_kb = 4000; limit_kb <= 12000; limit_kb += MEMORY_SWEEP_STEP_KB) {
            const run_program::result_tp r =
                run("ulimit -v " + std::to_string(limit_kb) + "; " + command);
            const std::string at = "rcrdtable " + c.counts + " under " + std::to_string(limit_kb) + " KB";
            if (r.status == 0) {
                EXPECT_EQ(r.out, full.out) << at;
                ++completed;
                continue;
            }
            // Too little for the loader or the C++ runtime itself (which then
            // cannot even make the exception) to start: not rcrdtable's own
            // failure, but it too must come before anything is read. (The
            // loader may say only "out of memory", with the shell's 127.)
            const bool runtime_failed =
                r.status == 127
                || r.err.find("error while loading shared libraries") != std::string::npos
                || r.err.find("cannot allocate TLS data structures") != std::string::npos
                || r.err.find("terminate called") != std::string::npos;
            if (!runtime_failed) {
                ++failed;
                EXPECT_EQ(r.status, 1) << at;
                EXPECT_NE(r.err, "") << at;
            }
            EXPECT_EQ(r.out, "") << at << ": failed after writing";
            EXPECT_EQ(std::stoul(run_program::read_file(rest_file)), c.input.size())
                << at << ": failed after reading began (" << r.err << ")";
        }
        EXPECT_GT(completed, 0) << c.counts;
        EXPECT_GT(failed, 0) << c.counts;
    }
}

// Well-formed random files of many shapes: the same bytes as the plain
// stream version.
TEST(rcrdtable_program, output_equals_the_plain_stream_version)
{
    std::mt19937_64 generator(42);
    const char* separators[] = {" ", "\t", "\n", "  ", " \n", "\r\n"};
    const char* formats[] = {"%g", "%.17g", "%.6e", "%.3f"};
    struct shape_tp {
        unsigned long n_blocks, n_lines, n_c12s;
    };
    const shape_tp shapes[] = {{1, 1, 1}, {3, 7, 5}, {10, 1, 33}, {1, 100, 2}, {50, 13, 11}};
    int file = 0;
    for (const shape_tp& shape : shapes) {
        std::uniform_real_distribution<double> mantissa(-1, 1);
        std::uniform_int_distribution<int> exponent(-30, 30);
        std::string text = "# t c_1_tilde_absq c_1_absq g_1 " + std::to_string(file) + "\n";
        const unsigned long numbers = 4 * shape.n_blocks * shape.n_lines * shape.n_c12s + 8;
        char number[64];
        for (unsigned long i = 0; i < numbers; ++i) {
            std::snprintf(number, sizeof number, formats[generator() % 4],
                          mantissa(generator) * std::pow(10.0, exponent(generator)));
            text += number;
            text += separators[generator() % 6];
        }
        const std::string input = quoted(temp_file("random" + std::to_string(file++), text));
        const std::string counts = std::to_string(shape.n_blocks) + " "
                                   + std::to_string(shape.n_lines) + " "
                                   + std::to_string(shape.n_c12s);
        const run_program::result_tp fast = run(rcrdtable + " " + counts + " < " + input);
        const run_program::result_tp plain = run(literal + " " + counts + " < " + input);
        EXPECT_EQ(fast.status, 0) << counts << ": " << fast.err;
        EXPECT_EQ(plain.status, 0) << counts;
        EXPECT_TRUE(text_difference::same_text(plain.out, fast.out)) << counts;
    }
}

}  // namespace
