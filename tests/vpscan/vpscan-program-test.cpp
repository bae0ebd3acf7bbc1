// The vpscan program as a user runs it.
#include "vpscan/reference/literal-offers.h"
#include "vpscan/s-vp.h"
#include "vpscan/min-s-vps.h"
#include "common/simd-path.h"
#include "tests/support/checkpoint-checksum.h"
#include "tests/support/run-program.h"
#include "tests/vpscan/store-fixture.h"
#include "tests/support/text-difference.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string vpscan = run_program::quoted(VPSCAN_PATH);


// What output() writes for a store, with the given significant digits.
std::string table_of(const min_s_vps_tp& store, int digits = 6)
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
std::string fixture_table()
{
    return table_of(*store_fixture::rebuild(store_fixture::read_file(STORE_FIXTURE_PATH)));
}

std::string description(int n_steps, int n_bins, const char* arithmetic)
{
    return std::string("vpscan ") + QAVRIN_VERSION + ", " + std::to_string(n_steps) + " steps, "
           + std::to_string(n_bins) + " bins, " + arithmetic + " arithmetic";
}

std::string progress_of(const std::string& label, int n_steps)
{
    std::string text = label + ":";
    for (int i = 0; i < n_steps; ++i)
        text.append(" ").append(std::to_string(i));
    return text + "\n";
}

std::string expected_progress() { return progress_of("100 steps", 100); }

// The progress of a run other than the fixed one, off a terminal: a first
// line with the slices and threads, a last one with the time taken, and
// between them (on long runs) lines of how far it has come.
::testing::AssertionResult plain_progress(const std::string& text, const std::string& label,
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

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string after_first_line(const std::string& text)
{
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? "" : text.substr(end + 1);
}

TEST(vpscan_program, prints_the_table_of_the_literal_offers)
{
    const run_program::result_tp r = run_program::run(vpscan);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(text_difference::same_text(fixture_table(), r.out));
}

// The line after the fixed run's progress: the bins whose s the compatible
// arithmetic gets wrong, worked out here from the literal offers' store and
// the accurate arithmetic (bin 83 alone: its s is negative).
std::string expected_note()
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

TEST(vpscan_program, writes_progress_and_table)
{
    const run_program::result_tp r = run_program::run(vpscan);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, expected_progress() + expected_note());

    std::istringstream table(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(table, line));
    EXPECT_EQ(line, "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1");
    int previous = -1, lines = 0;
    while (std::getline(table, line)) {
        ++lines;
        int tabs = 0;
        for (char c : line)
            tabs += c == '\t';
        EXPECT_EQ(tabs, 10) << line;
        const int entry = std::stoi(line);
        EXPECT_GT(entry, previous) << line;
        EXPECT_LE(entry, 999) << line;
        previous = entry;
    }
    // vp runs from 0 to 1/12: bins 0 ... 83.
    EXPECT_EQ(lines, 84);
    EXPECT_EQ(r.out.back(), '\n');
}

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

// Every refusal: one line naming the option and the fault, then a pointer to
// --help, status 2, nothing on standard output.
TEST(vpscan_program, refuses_bad_options_before_any_work)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--steps", "vpscan: --steps needs a value"},
        {"--steps 1", "vpscan: --steps: 1 is out of range (2 to 1000000)"},
        {"--steps 1000001", "vpscan: --steps: 1000001 is out of range (2 to 1000000)"},
        {"--steps 99999999999999999999999", "vpscan: --steps: 99999999999999999999999 is out of range (2 to 1000000)"},
        {"--steps -5", "vpscan: --steps: '-5' is not a whole number"},
        {"--steps 1e3", "vpscan: --steps: '1e3' is not a whole number"},
        {"'--steps= 40'", "vpscan: --steps: ' 40' is not a whole number"},
        {"--steps=", "vpscan: --steps: an empty value is not a whole number"},
        {"--bins 0", "vpscan: --bins: 0 is out of range (1 to 100000000)"},
        {"--bins x12", "vpscan: --bins: 'x12' is not a whole number"},
        {"--digits 0", "vpscan: --digits: 0 is out of range (1 to 17)"},
        {"--digits 18", "vpscan: --digits: 18 is out of range (1 to 17)"},
        {"--arithmetic exact", "vpscan: --arithmetic: 'exact' is neither 'compatible' nor 'accurate'"},
        {"--arithmetic", "vpscan: --arithmetic needs a value"},
        {"--steps 40 --steps 50", "vpscan: --steps is given more than once"},
        {"--arithmetic accurate --arithmetic=accurate", "vpscan: --arithmetic is given more than once"},
        {"--threads 1025", "vpscan: --threads: 1025 is out of range (0 to 1024)"},
        {"--threads two", "vpscan: --threads: 'two' is not a whole number"},
        {"--jobs 2", "vpscan: unknown option '--jobs'"},
        {"--checkpoint", "vpscan: --checkpoint needs a value"},
        {"--checkpoint=", "vpscan: --checkpoint: an empty file name"},
        {"--resume ''", "vpscan: --resume: an empty file name"},
        {"--checkpoint-every 5", "vpscan: --checkpoint-every needs --checkpoint"},
        {"--checkpoint c --checkpoint-every 0", "vpscan: --checkpoint-every: 0 is out of range (1 to 86400)"},
        {"-x", "vpscan: unexpected argument '-x'"},
        {"--help=1", "vpscan: --help takes no value"},
        {"--checkpoint --resume x", "vpscan: --checkpoint needs a value, not the option '--resume'"},
        {"40", "vpscan: unexpected argument '40'"},
    };
    for (const auto& c : cases) {
        const run_program::result_tp r = run_program::run(vpscan + " " + c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        EXPECT_EQ(first_line(r.err), c.message) << c.arguments;
        EXPECT_EQ(after_first_line(r.err), "Try 'vpscan --help' for more information.\n") << c.arguments;
    }
}

TEST(vpscan_program, help_and_version)
{
    const run_program::result_tp help = run_program::run(vpscan + " --steps 40 --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: vpscan [--steps N] [--bins B] [--vp-max V] [--arithmetic compatible|accurate]", 0), 0u);
    EXPECT_EQ(help.out.back(), '\n');
    const run_program::result_tp version = run_program::run(vpscan + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vpscan ") + QAVRIN_VERSION + "\n");
    EXPECT_EQ(run_program::run(vpscan + " -h").out, help.out);
    EXPECT_EQ(run_program::run(vpscan + " --help", "/dev/full").status, 1);
}

// Another grid and bin count: the accurate arithmetic by default, the table
// of the literal offers after one comment line, progress that says the same.
TEST(vpscan_program, another_grid_takes_the_accurate_arithmetic)
{
    min_s_vps_tp literal(12, 50, model::arithmetic_tp::accurate);
    offer_all_literally(literal, 12);
    const run_program::result_tp r = run_program::run(vpscan + " --steps 12 --bins=50");
    EXPECT_EQ(r.status, 0);
    const std::string label = description(12, 50, "accurate");
    EXPECT_TRUE(plain_progress(r.err, label, 12, 1));
    EXPECT_EQ(first_line(r.out), "# " + label);
    EXPECT_TRUE(text_difference::same_text(table_of(literal), after_first_line(r.out)));
}

// The compatible arithmetic asked for: the same table as without options
// where the grid is the fixed one; a warning with the size of its error.
TEST(vpscan_program, the_compatible_arithmetic_chosen_warns_once)
{
    const run_program::result_tp fixed = run_program::run(vpscan + " --arithmetic specified");
    EXPECT_EQ(fixed.status, 0);
    EXPECT_TRUE(text_difference::same_text(fixture_table(), fixed.out));
    EXPECT_EQ(first_line(fixed.err).rfind("vpscan: warning: the compatible arithmetic's s and vp "
                                          "can be off by up to about ",
                                          0),
              0u);
    EXPECT_EQ(after_first_line(fixed.err), expected_progress() + expected_note());

    min_s_vps_tp specified(30, 7, model::arithmetic_tp::compatible);
    for (int i_a_0 = 0; i_a_0 < 30; ++i_a_0)
        specified.sample_slice(i_a_0);
    const run_program::result_tp r =
        run_program::run(vpscan + " --steps 30 --bins 7 --arithmetic specified");
    EXPECT_EQ(r.status, 0);
    // The size itself is checked against MPFR in accurate-figures-test.
    EXPECT_TRUE(::testing::internal::RE::FullMatch(
        first_line(r.err), "vpscan: warning: the compatible arithmetic's s and vp can be off by up "
                           "to about [0-9.e-]+ on a grid of 30 steps \\(the accurate one: 2.2e-16\\)"))
        << r.err;
    EXPECT_TRUE(plain_progress(after_first_line(r.err), description(30, 7, "compatible"), 30, 1));
    EXPECT_TRUE(text_difference::same_text(table_of(specified), after_first_line(r.out)));

    // On a small grid its error stays below 1e-9: no warning.
    const run_program::result_tp small = run_program::run(vpscan + " --steps 8 --arithmetic specified");
    EXPECT_TRUE(plain_progress(small.err, description(8, 1000, "compatible"), 8, 1));
}

// --digits 17: every number of the table reads back as the store's double.
// The comment line in words that agree with their counts: one bin, and the
// bins that the refinement filled (3 steps occupy 6 of the 84 bins up to 1/12).
TEST(vpscan_program, comment_lines_count_in_words)
{
    const struct {
        const char* options;
        std::string comment;
    } cases[] = {
        {" --steps 5 --bins 1", std::string("vpscan ") + QAVRIN_VERSION + ", 5 steps, 1 bin, accurate arithmetic"},
        {" --steps 5 --bins 2", description(5, 2, "accurate")},
        {" --steps 3 --refine", description(3, 1000, "accurate") + ", refined, 78 bins added by the refinement"},
        {" --steps 20 --refine", description(20, 1000, "accurate") + ", refined"},
    };
    for (const auto& c : cases) {
        const run_program::result_tp r = run_program::run(vpscan + c.options);
        ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
        EXPECT_EQ(first_line(r.out), "# " + c.comment) << c.options;
    }
}

TEST(vpscan_program, seventeen_digits_read_back_exactly)
{
    min_s_vps_tp store(14, 1000, model::arithmetic_tp::accurate);
    for (int i_a_0 = 0; i_a_0 < 14; ++i_a_0)
        store.sample_slice(i_a_0);
    const run_program::result_tp r = run_program::run(vpscan + " --steps 14 --digits 17");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(first_line(r.out), "# " + description(14, 1000, "accurate"));
    std::istringstream table(after_first_line(after_first_line(r.out)));
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        char* end = nullptr;
        const long k = std::strtol(line.c_str(), &end, 10);
        const s_vp_tp* kept = store.bins_mb.at(static_cast<std::size_t>(k)).get();
        ASSERT_NE(kept, nullptr) << line;
        const double expected[] = {kept->vp_mb,      kept->s_mb,       kept->a_mb[0],
                                   kept->a_mb[1],    kept->b_mb[0],    kept->b_mb[1],
                                   kept->beta_mb[0], kept->beta_mb[1], kept->gamma_mb[0],
                                   kept->gamma_mb[1]};
        for (double e : expected) {
            const double read = std::strtod(end, &end);
            EXPECT_EQ(std::memcmp(&read, &e, sizeof e), 0) << line << ": read " << read;
        }
        EXPECT_EQ(*end, '\0') << line;
        ++rows;
    }
    EXPECT_GT(rows, 10);
}

// The fixed grid on three threads: the comment line of a run other than the
// fixed one, then the fixed table byte for byte, and the progress of slices.
TEST(vpscan_program, threads_write_the_fixed_table)
{
    const run_program::result_tp r = run_program::run(vpscan + " --threads 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(first_line(r.out), "# " + description(100, 1000, "compatible"));
    EXPECT_TRUE(text_difference::same_text(fixture_table(), after_first_line(r.out)));
    EXPECT_TRUE(plain_progress(r.err, description(100, 1000, "compatible"), 100, 3));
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

// Starts vpscan with the arguments, its standard output and error to files;
// returns its process.
pid_t start_vpscan(const std::vector<std::string>& arguments, const std::string& out,
                   const std::string& err)
{
    return run_program::start(VPSCAN_PATH, arguments, out, err);
}

using run_program::wait_for;

// Interrupted by SIGTERM or SIGINT, or killed outright (SIGKILL: only the
// last periodic checkpoint is left), at several points, then resumed, once
// or again and again: always the table of the uninterrupted run, byte for
// byte; and a checkpoint that was written stays a checkpoint.
TEST(vpscan_program, resumed_runs_write_the_uninterrupted_table)
{
    const std::vector<std::string> grid = {"--steps", "200", "--bins", "3000", "--digits", "17"};
    const run_program::result_tp whole =
        run_program::run(vpscan + " --steps 200 --bins 3000 --digits 17 --threads 2");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string checkpoint = ::testing::TempDir() + "vpscan-checkpoint.txt";
    const std::string out = ::testing::TempDir() + "resumed.out", err = ::testing::TempDir() + "resumed.err";
    const struct {
        int signal_number;
        int after_ms;
        const char* threads;
    } cases[] = {{SIGTERM, 300, "1"}, {SIGINT, 700, "2"}, {SIGKILL, 1500, "1"}, {SIGKILL, 1200, "2"}};
    for (const auto& c : cases) {
        std::remove(checkpoint.c_str());
        std::vector<std::string> arguments = grid;
        for (const char* a : {"--checkpoint", checkpoint.c_str(), "--checkpoint-every", "1", "--threads", c.threads})
            arguments.push_back(a);
        const std::string at = "signal " + std::to_string(c.signal_number) + " after "
                               + std::to_string(c.after_ms) + " ms";
        pid_t child = start_vpscan(arguments, out, err);
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(c.after_ms) * 1000);
        kill(child, c.signal_number);
        const int status = wait_for(child);
        if (status == 0) {
            // It finished first (a fast machine): the table is the whole one.
            EXPECT_EQ(run_program::read_file(out), whole.out) << at;
            continue;
        }
        EXPECT_EQ(status, 128 + c.signal_number) << at;
        EXPECT_EQ(run_program::read_file(out), "") << at;
        if (c.signal_number != SIGKILL) {
            EXPECT_NE(run_program::read_file(err).find("slices saved in " + checkpoint), std::string::npos)
                << at << ": " << run_program::read_file(err);
        }
        // Resumed, and interrupted once more on the way when there is time.
        arguments.insert(arguments.end(), {"--resume", checkpoint});
        for (int attempt = 0; attempt < 2; ++attempt) {
            child = start_vpscan(arguments, out, err);
            if (attempt == 0) {
                usleep(400 * 1000);
                kill(child, SIGTERM);
            }
            const int resumed = wait_for(child);
            if (resumed == 0)
                break;
            EXPECT_EQ(resumed, 128 + SIGTERM) << at << ": " << run_program::read_file(err);
        }
        EXPECT_EQ(run_program::read_file(out), whole.out) << at << ": " << run_program::read_file(err);
    }
    std::remove(checkpoint.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
}

// A checkpoint of another run, or one damaged or cut short, is refused with
// one line and status 1 before any work and any other message: no table, no
// progress.
TEST(vpscan_program, refuses_checkpoints_it_cannot_resume)
{
    const std::string checkpoint = ::testing::TempDir() + "refused-checkpoint.txt";
    const run_program::result_tp made =
        run_program::run(vpscan + " --steps 30 --bins 500 --checkpoint " + run_program::quoted(checkpoint));
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string text = run_program::read_file(checkpoint);
    std::string flipped = text;
    flipped[text.size() / 2] ^= 0x01;
    const std::string damaged_path = ::testing::TempDir() + "damaged-checkpoint.txt";
    const struct {
        std::string options;
        std::string contents;  // of the checkpoint resumed from
        std::string message;
    } cases[] = {
        {"--steps 31 --bins 500", text, "it is of another run (30 steps, not 31)"},
        {"--steps 30 --bins 501", text, "it is of another run (500 bins, not 501)"},
        {"--steps 30 --bins 500 --arithmetic specified", text,
         "it is of another run (accurate arithmetic, not compatible)"},
        {"--arithmetic compatible", text, "it is of another run (accurate arithmetic, not compatible)"},
        {"--steps 30 --bins 500", flipped, "it is damaged (its checksum does not match its contents)"},
        {"--steps 30 --bins 500", text.substr(0, text.size() - 30),
         "it is truncated (no checksum line at its end)"},
        {"--steps 30 --bins 500", "", "it is empty"},
    };
    for (const auto& c : cases) {
        std::ofstream(damaged_path, std::ios::binary) << c.contents;
        const run_program::result_tp r =
            run_program::run(vpscan + " " + c.options + " --resume " + run_program::quoted(damaged_path));
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // The refusal alone: no warning about the compatible arithmetic of a
        // run that is not going to be.
        EXPECT_EQ(r.err, "vpscan: cannot resume from " + damaged_path + ": " + c.message + "\n");
        EXPECT_EQ(r.err.find("slices"), std::string::npos) << "work began: " << r.err;
    }
    const run_program::result_tp missing = run_program::run(vpscan + " --steps 30 --resume /no/such/checkpoint");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "vpscan: cannot resume from /no/such/checkpoint: No such file or directory\n");
    // A checkpoint that cannot be written is found before any work too.
    const run_program::result_tp unwritable =
        run_program::run(vpscan + " --steps 30 --checkpoint /no/such/folder/c.txt");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(unwritable.err, "vpscan: cannot write the checkpoint /no/such/folder/c.txt: No such file or directory\n");
    // The finished run's checkpoint gives its table at once.
    const run_program::result_tp again = run_program::run(
        vpscan + " --steps 30 --bins 500 --resume " + run_program::quoted(checkpoint));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, run_program::run(vpscan + " --steps 30 --bins 500").out);
    std::remove(checkpoint.c_str());
    std::remove(damaged_path.c_str());
}

}  // namespace

namespace {


// The arithmetic's name and its earlier one: the same tables and warnings,
// the comment line and the checkpoints naming the new word, and a checkpoint
// of either name resumed under the other.
TEST(vpscan_program, compatible_and_its_earlier_name_specified_are_one_arithmetic)
{
    // Without --arithmetic the fixed grid takes this arithmetic and any other
    // the accurate one.
    for (const std::string grid : {"", "--steps 30 --bins 7"}) {
        const run_program::result_tp unasked = run_program::run(vpscan + " " + grid);
        const run_program::result_tp compatible = run_program::run(vpscan + " " + grid + " --arithmetic compatible");
        const run_program::result_tp specified = run_program::run(vpscan + " " + grid + " --arithmetic specified");
        for (const auto* r : {&unasked, &compatible, &specified})
            ASSERT_EQ(r->status, 0) << grid << ": " << r->err;
        EXPECT_EQ(specified.out, compatible.out) << grid;
        EXPECT_EQ(specified.err, compatible.err) << grid;
        EXPECT_NE(compatible.err.find("vpscan: warning: the compatible arithmetic's s and vp"), std::string::npos)
            << grid << ": " << compatible.err;
        EXPECT_EQ(unasked.err.find("warning"), std::string::npos) << grid;
        if (grid.empty()) {
            EXPECT_EQ(compatible.out, unasked.out);
            EXPECT_EQ(first_line(compatible.out), "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1");
        } else {
            EXPECT_EQ(first_line(compatible.out), "# " + description(30, 7, "compatible"));
            EXPECT_EQ(first_line(unasked.out), "# " + description(30, 7, "accurate"));
        }
    }
    const std::string cp = ::testing::TempDir() + "named.cp";
    const std::string grid = vpscan + " --steps 30 --bins 7 --arithmetic ";
    const run_program::result_tp whole = run_program::run(grid + "compatible");
    ASSERT_EQ(run_program::run(grid + "specified --checkpoint " + run_program::quoted(cp)).status, 0);
    const std::string written = run_program::read_file(cp);
    EXPECT_NE(written.find("\narithmetic compatible\n"), std::string::npos) << written;
    const run_program::result_tp resumed = run_program::run(grid + "compatible --resume " + run_program::quoted(cp));
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.out, whole.out);
    // A checkpoint that names the arithmetic by its earlier word, as earlier
    // versions wrote it.
    std::string body = written.substr(0, written.rfind("checksum "));
    body.replace(body.find("\narithmetic compatible\n"), 23, "\narithmetic specified\n");
    std::ofstream(cp, std::ios::binary) << with_checksum(body);
    for (const char* name : {"compatible", "specified"}) {
        const run_program::result_tp r = run_program::run(grid + name + " --resume " + run_program::quoted(cp));
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out, whole.out) << name;
    }
    std::remove(cp.c_str());
}

}  // namespace

namespace {

// A checkpoint knows its run: --resume alone takes its steps, bins and
// arithmetic; a real contradiction names every field that differs; a file
// named by both --checkpoint and --resume that does not exist yet starts the
// run afresh, one named by --resume alone is refused.
TEST(vpscan_program, resume_takes_the_checkpoints_settings)
{
    const std::string cp = ::testing::TempDir() + "settings.cp";
    std::remove(cp.c_str());
    const std::string grid = vpscan + " --steps 30 --bins 500 --arithmetic compatible";
    const run_program::result_tp whole = run_program::run(grid);
    ASSERT_EQ(run_program::run(grid + " --checkpoint " + run_program::quoted(cp)).status, 0);
    const run_program::result_tp alone = run_program::run(vpscan + " --resume " + run_program::quoted(cp));
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, whole.out);
    const run_program::result_tp contradiction =
        run_program::run(vpscan + " --steps 31 --bins 501 --resume " + run_program::quoted(cp));
    EXPECT_EQ(contradiction.status, 1);
    const std::string said = "vpscan: cannot resume from " + cp
                             + ": it is of another run (30 steps, not 31; 500 bins, not 501)\n";
    ASSERT_GE(contradiction.err.size(), said.size());
    EXPECT_EQ(contradiction.err.substr(contradiction.err.size() - said.size()), said);
    std::remove(cp.c_str());
    const run_program::result_tp afresh = run_program::run(
        grid + " --checkpoint " + run_program::quoted(cp) + " --resume " + run_program::quoted(cp));
    EXPECT_EQ(afresh.status, 0) << afresh.err;
    EXPECT_EQ(first_line(afresh.err), "vpscan: no checkpoint " + cp + " yet: starting afresh");
    EXPECT_EQ(afresh.out, whole.out);
    EXPECT_NE(run_program::read_file(cp).find("\nslices "), std::string::npos);
    std::remove(cp.c_str());
    const run_program::result_tp missing = run_program::run(grid + " --resume " + run_program::quoted(cp));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    std::remove(cp.c_str());
}

}  // namespace

namespace {

// --vp-max: the bins over [0, V], said in the comment line, the same table on
// threads and after a resume (the checkpoint keeps V; a resume of another V
// is refused), the refined table and --evaluate by the same bins; values
// outside 0.01 to 1 refused.
TEST(vpscan_program, bins_over_part_of_the_vp_range)
{
    const std::string grid = vpscan + " --steps 30 --bins 500 --vp-max 0.0834 --digits 17";
    const run_program::result_tp one = run_program::run(grid);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(first_line(one.out), "# " + description(30, 500, "accurate") + ", vp up to 0.0834");
    // The top bin, vp = 1/12, is near the last of 500 bins over [0, 0.0834].
    std::istringstream lines(one.out);
    int last = -1;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            last = std::stoi(line);
    EXPECT_EQ(last, static_cast<int>((1.0 / 12) * 499 / 0.0834 + 0.5));
    EXPECT_EQ(run_program::run(grid + " --threads 3").out, one.out);
    const std::string cp = ::testing::TempDir() + "vp-max.cp";
    ASSERT_EQ(run_program::run(grid + " --checkpoint " + run_program::quoted(cp)).status, 0);
    EXPECT_NE(run_program::read_file(cp).find("\nvp-max 0.083400000000000002\n"), std::string::npos);
    const run_program::result_tp resumed = run_program::run(vpscan + " --digits 17 --resume " + run_program::quoted(cp));
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(after_first_line(resumed.out), after_first_line(one.out));
    const run_program::result_tp other = run_program::run(grid.substr(0, grid.find(" --vp-max")) + " --vp-max 0.09 --resume " + run_program::quoted(cp));
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("bins over vp up to 0.0834, not 0.09"), std::string::npos) << other.err;
    std::remove(cp.c_str());
    // The refined rows stay in their bins of the same rule, as --evaluate reads them.
    const run_program::result_tp refined = run_program::run(grid + " --refine");
    ASSERT_EQ(refined.status, 0) << refined.err;
    const std::string table = ::testing::TempDir() + "vp-max-refined.txt";
    std::ofstream(table) << refined.out;
    const run_program::result_tp evaluated =
        run_program::run(vpscan + " --evaluate --bins 500 --vp-max 0.0834 --digits 17 < " + run_program::quoted(table));
    EXPECT_EQ(evaluated.status, 0) << evaluated.err;
    EXPECT_EQ(after_first_line(after_first_line(evaluated.out)), after_first_line(after_first_line(refined.out)));
    std::remove(table.c_str());
    for (const char* bad : {"0", "0.005", "1.5", "x", "nan", "-0.1"}) {
        const run_program::result_tp r = run_program::run(vpscan + " --vp-max " + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(first_line(r.err).rfind("vpscan: --vp-max: ", 0), 0u) << bad << ": " << r.err;
    }
}

}  // namespace

namespace {

// Checkpoints that pass their checksum but cannot be of any run, and files
// that are no checkpoint at all: each refused in one line, status 1, before
// any work.
TEST(vpscan_program, crafted_checkpoints_are_refused)
{
    const std::string checkpoint = ::testing::TempDir() + "crafted-source.cp";
    ASSERT_EQ(run_program::run(vpscan + " --steps 30 --bins 500 --checkpoint " + run_program::quoted(checkpoint)).status, 0);
    const std::string text = run_program::read_file(checkpoint);
    const std::string body = text.substr(0, text.rfind("checksum "));
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = body;
        const std::size_t at = b.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return with_checksum(b.replace(at, from.size(), to));
    };
    // The first record line, made one the grid never offers: unequal
    // amplitude indices with gamma_1 neither gamma_0 nor 29 - gamma_0.
    const std::size_t records_at = body.find("\nrecords ");
    const std::size_t first_record = body.find('\n', records_at + 1) + 1;
    const std::string record_line = body.substr(first_record, body.find('\n', first_record) - first_record);
    // Its bin is the one its figures fall into, so that only the grid's rule
    // can refuse it.
    s_vp_tp off(0, 1, 3, 4, 0, 5, 29);
    refigure_accurately(off);
    const std::optional<std::int32_t> bin = bin_index_of(off.vp_mb, 500);
    ASSERT_TRUE(bin.has_value());
    const std::string off_grid = std::to_string(*bin) + " 0 1 3 4 0 5";
    const std::string crafted = ::testing::TempDir() + "crafted.cp";
    const struct {
        std::string contents, message;
    } cases[] = {
        {replaced("\nsteps 30\n", "\nsteps 4294967326\n"), "it is damaged (steps 4294967326 is out of range)"},
        {replaced("\nbins 500\n", "\nbins 4294967396\n"), "it is damaged (bins 4294967396 is out of range)"},
        {replaced(record_line, off_grid), "it is damaged (a record does not lie on this grid or in its bin)"},
    };
    for (const auto& c : cases) {
        std::ofstream(crafted, std::ios::binary) << c.contents;
        const run_program::result_tp r = run_program::run(vpscan + " --resume " + run_program::quoted(crafted));
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find("vpscan: cannot resume from " + crafted + ": " + c.message + "\n"), std::string::npos) << r.err;
    }
    for (const std::string& path : {::testing::TempDir(), std::string("/dev/zero")}) {
        const run_program::result_tp r = run_program::run(vpscan + " --steps 30 --resume " + run_program::quoted(path));
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.err, "vpscan: cannot resume from " + path + ": it is not a regular file\n");
    }
    const run_program::result_tp proc = run_program::run(vpscan + " --steps 30 --resume /proc/self/mem");
    EXPECT_EQ(proc.status, 1);
    EXPECT_EQ(proc.err.rfind("vpscan: cannot resume from /proc/self/mem: ", 0), 0u) << proc.err;
    std::remove(checkpoint.c_str());
    std::remove(crafted.c_str());
}

}  // namespace

namespace {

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

// VPSCAN_SIMD_PATH: every path the processor has gives the same table; a
// name of no path is refused.
TEST(vpscan_program, the_screens_path_chosen_from_outside)
{
    const run_program::result_tp widest = run_program::run(vpscan + " --steps 40 --bins 2000 --digits 17");
    for (const simd_path_tp path : all_simd_paths_list) {
        const std::string run = std::string("VPSCAN_SIMD_PATH=") + simd_path_name(path) + " " + vpscan
                                + " --steps 40 --bins 2000 --digits 17";
        const run_program::result_tp r = run_program::run(run);
        if (!simd_path_supported(path)) {
            EXPECT_EQ(r.status, 2) << simd_path_name(path);
            EXPECT_NE(r.err.find("this processor has no"), std::string::npos) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 0) << simd_path_name(path) << ": " << r.err;
        EXPECT_EQ(r.out, widest.out) << simd_path_name(path);
    }
    const run_program::result_tp bad = run_program::run("VPSCAN_SIMD_PATH=sse9 " + vpscan + " --steps 10");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "vpscan: VPSCAN_SIMD_PATH=sse9 names no path (plain, avx2, avx512)\n");
}

}  // namespace

namespace {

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
