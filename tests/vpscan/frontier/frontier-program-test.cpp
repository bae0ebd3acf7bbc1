// vpscan --refine and --evaluate as a user runs them.
#include "tests/vpscan/exact-figures.h"
#include "tests/support/run-program.h"
#include "tests/support/table-lines.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built vpscan program as a separate process and judges it only by exit status, standard
// output and standard error. Input rows go through temporary files redirected to standard input,
// and the tables that come back are split into fields and read as numbers. Three kinds of check
// share these helpers: refusals compared word for word, tables of two runs compared with each
// other, and figures compared with the 512-bit evaluation of exact_figures. Tables are requested
// with 17 digits wherever their numbers are compared, because that many digits give back the very
// same double.
const std::string vpscan = run_program::quoted(VPSCAN_PATH);

using table_lines::data_lines;

// The stream is a temporary object, so it is flushed and closed at the end of its statement,
// before the path is returned and a child process opens the file. A second call with the same name
// replaces the text, which the loop over evaluate_inputs relies on.
std::string write_temporary(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// Two exit statuses are told apart: 2 for a command line that is refused, 1 for input rows that
// are refused. In both cases standard output must stay empty, so a valid row ahead of the bad one
// may not leave a partial table behind.
TEST(frontier_program, refused_before_any_work)
{
    const std::string bad_rows =
        write_temporary("bad-rows.txt", "# a comment\n0.6 0.8 0.6 0.8 0.5 0.5 0.5 0.5\n0.5 0.5 0.5\n");
    const std::string bad_number =
        write_temporary("bad-number.txt", "0.5\t0.5\t0.5\t0.5\tx\t0.5\t0.5\t0.5\n");
    const std::string beyond =
        write_temporary("beyond.txt", "\n0.5 0.5 0.5 0.5 0.5 0.5 1.5 0.5\n");
    // strtod-style parsing accepts nan as a number, so this row has to be caught by the range
    // check, and the expected message is the one about [0, 1].
    const std::string not_a_number =
        write_temporary("nan.txt", "0.5 0.5 nan 0.5 0.5 0.5 0.5 0.5\n");
    const struct {
        // Appended to the quoted program path and run as one command line, so it may hold a
        // redirection as well as options.
        std::string command;
        int status;
        std::string message;  // the first line of standard error
    } cases[] = {
        {"--refine --arithmetic specified", 2,
         "vpscan: --refine needs the accurate arithmetic, not --arithmetic specified"},
        {"--refine --refine", 2, "vpscan: --refine is given more than once"},
        {"--refine=yes", 2, "vpscan: --refine takes no value"},
        {"--evaluate --steps 30", 2, "vpscan: --evaluate takes only --any, --bins, --vp-max, --digits and --arithmetic accurate"},
        {"--evaluate --arithmetic specified", 2,
         "vpscan: --evaluate uses the accurate arithmetic, not --arithmetic specified"},
        {"--evaluate < " + bad_rows, 1,
         "vpscan: standard input, line 3: expected 8 configuration columns or the 11 (12 certified) of a table, "
         "found 3 (nothing written)"},
        {"--evaluate < " + bad_number, 1,
         "vpscan: standard input, line 1: beta_0 'x' is not a number (nothing written)"},
        {"--evaluate < " + beyond, 1,
         "vpscan: standard input, line 2: gamma_0 = 1.5 lies outside [0, 1] (nothing written)"},
        {"--evaluate < " + not_a_number, 1,
         "vpscan: standard input, line 1: b_0 = nan lies outside [0, 1] (nothing written)"},
    };
    for (const auto& c : cases) {
        const run_program::result_tp r = run_program::run(vpscan + " " + c.command);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.out, "") << c.command;
        // Only the first line is compared, so further lines may follow it. Without a line feed,
        // find gives npos and substr takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << c.command;
    }
}

// The fixed grid refined: the comment line says so, the bins are the grid's,
// and no bin's s is higher than the accurate grid's.
TEST(frontier_program, refined_table_is_never_worse_than_the_grid)
{
    // The baseline uses the accurate arithmetic because --refine does too; any difference in s
    // then comes from the refinement and not from the rounding of another arithmetic.
    const run_program::result_tp grid = run_program::run(vpscan + " --arithmetic accurate --digits 17");
    const run_program::result_tp refined = run_program::run(vpscan + " --refine --digits 17");
    ASSERT_EQ(grid.status, 0) << grid.err;
    ASSERT_EQ(refined.status, 0) << refined.err;
    EXPECT_EQ(refined.out.substr(0, refined.out.find('\n')),
              std::string("# vpscan ") + QAVRIN_VERSION + ", 100 steps, 1000 bins, accurate arithmetic, refined");
    // The match stops after "in " because what follows may differ from run to run.
    EXPECT_NE(refined.err.find("vpscan: refined 84 bins in "), std::string::npos) << refined.err;
    const auto g = data_lines(grid.out), r = data_lines(refined.out);
    ASSERT_EQ(g.size(), r.size());
    // The sizes are asserted, not merely expected, since the loop indexes both tables with the
    // same i. The count agrees with the 84 bins named on standard error.
    ASSERT_EQ(g.size(), 84u);
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Eleven columns are entry, vp, s and the eight configuration values; a certified table
        // would have a twelfth.
        ASSERT_EQ(r[i].size(), 11u);
        EXPECT_EQ(r[i][0], g[i][0]);
        // Column 2 is s. Equality is allowed, since a bin may already hold the best value the
        // refinement can find.
        EXPECT_LE(std::strtod(r[i][2].c_str(), nullptr), std::strtod(g[i][2].c_str(), nullptr)) << r[i][0];
    }
}

// The output of one thread is the reference, and the others must match it byte for byte, comment
// line included, so neither the order in which threads finish nor their number may show in the
// table.
TEST(frontier_program, the_same_refined_table_for_every_thread_count)
{
    const std::string run = vpscan + " --steps 40 --bins 300 --refine --digits 17 --threads ";
    const run_program::result_tp one = run_program::run(run + "1");
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"2", "5"}) {
        const run_program::result_tp many = run_program::run(run + threads);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_EQ(many.out, one.out) << threads << " threads";
    }
}

// Standard error is of no interest here.
pid_t start(const std::vector<std::string>& arguments, const std::string& out)
{
    return run_program::start(VPSCAN_PATH, arguments, out, "/dev/null");
}

using run_program::wait_for;

// Stops a run part way, resumes it from its checkpoint and requires the same bytes as a run that
// was never stopped.
TEST(frontier_program, a_resumed_run_refines_as_an_uninterrupted_one)
{
    const run_program::result_tp whole = run_program::run(vpscan + " --steps 200 --refine --digits 17 --threads 2");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string checkpoint = ::testing::TempDir() + "refine-checkpoint.txt";
    const std::string out = ::testing::TempDir() + "refine-resumed.out";
    // A file left by an earlier run must not be taken for this run's checkpoint.
    std::remove(checkpoint.c_str());
    // The options that shape the table must stay the same as in the uninterrupted run above; only
    // the checkpoint options are added.
    std::vector<std::string> arguments = {"--steps", "200", "--refine", "--digits", "17", "--threads", "2",
                                          "--checkpoint", checkpoint, "--checkpoint-every", "1"};
    const pid_t child = start(arguments, out);
    usleep(300 * 1000);
    // The child may already have finished by now. It has not been waited for yet, so its process
    // id is still its own and the signal does no harm.
    kill(child, SIGTERM);
    const int status = wait_for(child);
    // Which branch is taken depends on the machine's speed. A run caught in time ends with 128 +
    // 15 = 143 and must have written no part of the table; a run that finished first has status 0
    // and goes straight to the final comparison.
    if (status != 0) {
        EXPECT_EQ(status, 128 + SIGTERM);
        EXPECT_EQ(run_program::read_file(out), "");
        arguments.insert(arguments.end(), {"--resume", checkpoint});
        EXPECT_EQ(wait_for(start(arguments, out)), 0);
    }
    // Checked for both outcomes, so even an undisturbed run shows that writing checkpoints leaves
    // the table unchanged.
    EXPECT_EQ(run_program::read_file(out), whole.out);
    std::remove(checkpoint.c_str());
    std::remove(out.c_str());
}

// --evaluate --any: configurations of every rule and family and some of
// none, and a table, against MPFR at the doubles read.
TEST(frontier_program, evaluate_gives_the_exact_figures_of_any_configuration)
{
    // Columns are a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1. The first row works out by hand:
    // branch 0 gives nothing, branch 1 has P = 1/3, Q = 2 and T = 1/4, so s = 1/3 + 1/3 - 2/3 = 0
    // and vp = 1/12. In the last row a_0 and b_0 are neighbouring doubles, so the general rule
    // applies where its cancellation is strongest.
    const std::string rows =
        "# any comment\n"
        "0 1 0 1 0 0 0 0\n"                                                 // a_0 = b_0 = 0
        "0.25 0.96824583655185426 0.25 0.96824583655185426 0.2 0.8 0.3 0.6\n"  // equal doubles
        "0 0.7 0.3 1 0.5 0.5 0.25 0.25\n"                                   // a_0 = 0, b_1 = 1
        "0.3 1 0 0.95393920141694566 0.75 0.5 0.5 0.5\n"                    // b_0 = 0
        "0.3 0.95393920141694566 0.6 0.8 0.5 0.5 0.2 0.2\n"                 // equal-gamma
        "0.3 0.8 0.6 0.95393920141694566 0.5 0.5 0.2 0.8\n"                 // crossed
        "0.1\t0.2\t0.3\t0.4\t0.5\t0.6\t0.7\t0.8\n"                          // any eight
        "0.30000000000000004 0.95 0.3 0.9 1 0 1 0\n";                       // one ulp apart
    const std::string input = write_temporary("rows.txt", rows);
    // --any is needed because some rows, such as 0.1 to 0.8, belong to none of the families and
    // would otherwise be refused.
    const run_program::result_tp r = run_program::run(vpscan + " --evaluate --any --digits 17 < " + input);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = data_lines(r.out);
    ASSERT_EQ(lines.size(), 8u);
    for (const auto& f : lines) {
        ASSERT_EQ(f.size(), 11u);
        std::array<double, 8> v{};
        for (std::size_t j = 0; j < 8; ++j)
            v[j] = std::strtod(f[3 + j].c_str(), nullptr);
        // The configuration is taken from the printed columns, not from the text above, so the
        // exact figures belong to the doubles the program itself used.
        const exact_figures::figures_tp e =
            exact_figures::of_any({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]});
        // The bound is absolute, about 2.2e-16, and the difference is formed in long double
        // because e.s is one.
        EXPECT_LE(std::fabs(std::strtod(f[2].c_str(), nullptr) - e.s), 0x1p-52L) << f[3];
        const double vp = std::strtod(f[1].c_str(), nullptr);
        EXPECT_LE(std::fabs(vp - e.vp), 0x1p-52L) << f[3];
        // Entries lie 1/999 apart and vp goes to the nearest: 1/12 gives 83.25 + 0.5, cut to 83.
        const long expected_bin = static_cast<long>(vp * 999 + 0.5);
        // The cast cuts towards zero, so a slightly negative vp still lands in entry 0: -0.001
        // gives -0.999 + 0.5 = -0.499, hence 0. Only from 1.5 spacings below zero is the entry -1.
        EXPECT_EQ(std::strtol(f[0].c_str(), nullptr, 10), vp < -1.5 / 999 ? -1 : expected_bin) << f[3];
    }
    // A refined table read back: the same figures, bit for bit.
    const run_program::result_tp refined = run_program::run(vpscan + " --steps 30 --bins 50 --refine --digits 17");
    ASSERT_EQ(refined.status, 0);
    const std::string table = write_temporary("refined.txt", refined.out);
    // --bins 50 must be repeated, since the entry column depends on it. --any is left out, so
    // every refined row must also pass the check for the model's families.
    const run_program::result_tp again = run_program::run(vpscan + " --evaluate --bins 50 --digits 17 < " + table);
    ASSERT_EQ(again.status, 0) << again.err;
    // Only data lines are compared; the comment lines need not agree.
    EXPECT_EQ(data_lines(again.out), data_lines(refined.out));
}

// --evaluate's inputs: each refused in one line naming its line, status 1,
// nothing on standard output; or taken, with the table of the same
// configuration written plainly.
TEST(frontier_program, evaluate_inputs)
{
    const std::string member = "0.3 0.95393920141694566 0.6 0.8 0.5 0.5 0.2 0.2\n";
    // Far longer than a message should be: the refusal quotes the first 40 characters and then
    // "...", which the size limit below also checks.
    const std::string long_field(100000, 'x');
    // Exactly 1048576 spaces before the line feed, the longest line accepted, and blank, so it
    // yields no row. The long line above the limit has one byte more.
    const std::string line_of_a_mebibyte = std::string(1 << 20, ' ') + "\n";
    const struct {
        std::string name, options, input;  // input: the text on standard input
        std::string message;               // the refusal's line; empty: taken
        std::string same_as;               // taken: the input whose table it writes
    } cases[] = {
        {"no line feed", "", "", "vpscan: standard input, line 1: longer than 1048576 bytes (nothing written)", ""},
        {"a long line", "", member + member + std::string((1 << 20) + 1, '0') + "\n",
         "vpscan: standard input, line 3: longer than 1048576 bytes (nothing written)", ""},
        {"a mebibyte is a line", "", line_of_a_mebibyte + member, "", member},
        {"a long field", "", "0.5 0.5 0.5 0.5 " + long_field + " 0.5 0.5 0.5\n",
         "vpscan: standard input, line 1: beta_0 '" + long_field.substr(0, 40) + "...' is not a number (nothing written)",
         ""},
        {"entry", "", "foo bar baz " + member,
         "vpscan: standard input, line 1: entry 'foo' is not a whole number (nothing written)", ""},
        {"vp", "", "3 bar baz " + member, "vpscan: standard input, line 1: vp 'bar' is not a number (nothing written)",
         ""},
        {"s", "", "3 0.01 baz " + member, "vpscan: standard input, line 1: s 'baz' is not a number (nothing written)",
         ""},
        {"s_lower", "", "3 0.01 0.2 qux " + member,
         "vpscan: standard input, line 1: s_lower 'qux' is not a number (nothing written)", ""},
        {"table columns", "", "-1 0.01 0.2 0.1 " + member, "", member},
        {"underflow", "", "1e-400 1 1e-400 1 0 0 0 0\n",
         "vpscan: standard input, line 1: a_0 '1e-400' underflows (its magnitude is below the least double) "
         "(nothing written)",
         ""},
        {"ones", "", "1 1 1 1 1 1 1 1\n",
         "vpscan: standard input, line 1: in none of the model's families (equal-index, equal-gamma, crossed) "
         "within 1e-05; --any evaluates it all the same (nothing written)",
         ""},
        {"unnormalised", "", "# a comment\n0.3 0.95 0.6 0.8 0.5 0.5 0.2 0.2\n",
         "vpscan: standard input, line 2: in none of the model's families (equal-index, equal-gamma, crossed) "
         "within 1e-05; --any evaluates it all the same (nothing written)",
         ""},
        {"unnormalised, --any", "--any", "0.3 0.95 0.6 0.8 0.5 0.5 0.2 0.2\n", "", ""},
        {"six digits", "", "0.3 0.953939 0.6 0.8 0.5 0.5 0.2 0.2\n", "", ""},
        {"crossed", "", "0.3 0.8 0.6 0.95393920141694566 0.5 0.5 0.2 0.8\n", "", ""},
        {"equal-index, any gammas", "", "0.6 0.8 0.6 0.8 0.5 0.5 0.1 0.7\n", "", ""},
        {"plus signs", "", "+0.6 0.8 +0.6 +.8 0.5 0.5 0.1 0.7\n", "", "0.6 0.8 0.6 0.8 0.5 0.5 0.1 0.7\n"},
        {"minus zero", "", "-0 1 -0 1 -0 0 0 -0\n", "", "0 1 0 1 0 0 0 0\n"},
        {"signs are not doubled", "", "++0.6 0.8 0.6 0.8 0.5 0.5 0.1 0.7\n",
         "vpscan: standard input, line 1: a_0 '++0.6' is not a number (nothing written)", ""},
        {"--any alone", "--any --steps 30", "", "vpscan: --any needs --evaluate", ""},
    };
    for (const auto& c : cases) {
        // The case with --steps tests the command line itself, so it runs without --evaluate and
        // expects status 2 instead of 1.
        const std::string evaluate = c.options.find("--steps") != std::string::npos ? vpscan + " " + c.options
                                     : vpscan + " --evaluate --digits 17 " + c.options;
        // /dev/zero never ends and never holds a line feed, so the run can stop only if the length
        // limit is applied while reading, not after the whole line is in memory.
        const std::string source = c.name == "no line feed" ? "/dev/zero" : write_temporary("evaluate-input.txt", c.input);
        const run_program::result_tp r = run_program::run(evaluate + " < " + source);
        if (!c.message.empty()) {
            EXPECT_EQ(r.status, c.options.find("--steps") != std::string::npos ? 2 : 1) << c.name;
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << c.name;
            EXPECT_LT(r.err.size(), 400u) << c.name;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        const auto lines = data_lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // A negative zero in the input must be printed as plain 0.
        EXPECT_EQ(r.out.find("-0\t"), std::string::npos) << c.name;
        if (!c.same_as.empty()) {
            const std::string plain = write_temporary("evaluate-plain.txt", c.same_as);
            // The expected table comes from the program too, so this shows that two spellings mean
            // the same configuration, not that the figures are right; the test against
            // exact_figures covers that.
            EXPECT_EQ(lines, data_lines(run_program::run(vpscan + " --evaluate --digits 17 < " + plain).out)) << c.name;
        }
    }
    // A read that fails (standard input a folder) is not the end of the input.
    const run_program::result_tp folder = run_program::run(vpscan + " --evaluate < /");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.out, "");
    EXPECT_EQ(folder.err, "vpscan: reading standard input failed: Is a directory (nothing written)\n");
}

}  // namespace
