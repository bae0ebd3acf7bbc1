// vpscan's command line as a user types it: every refusal, --help and --version.
#include "tests/support/run-program.h"
#include "tests/vpscan/program-runs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace program_runs;

// Every refusal: one line naming the option and the fault, then a pointer to
// --help, status 2, nothing on standard output.
TEST(vpscan_program, refuses_bad_options_before_any_work)
{
    // Among the rows are both spellings of an option, '--steps 1' and '--steps=', and values just
    // past each end of a range: --digits takes 1 to 17, so 0 and 18 are tried.
    const struct {
        // One string holds the whole command line, so a value that is empty or has a space needs
        // quotes inside it: '--steps= 40' must arrive as one argument, since the message expected
        // shows the value as ' 40'.
        const char* arguments;
        // Compared whole, so a changed limit or wording in the program has to be changed here too.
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
        // Each row starts the program afresh. The checks below don't stop the loop, so one run
        // shows every row that fails, named by its arguments.
        const run_program::result_tp r = run_program::run(vpscan + " " + c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        EXPECT_EQ(first_line(r.err), c.message) << c.arguments;
        // Equality over all that follows the first line also rules out a second complaint when the
        // arguments hold more than one fault.
        EXPECT_EQ(after_first_line(r.err), "Try 'vpscan --help' for more information.\n") << c.arguments;
    }
}

// Both requests end with status 0 and write to standard output, unlike the refusals.
TEST(vpscan_program, help_and_version)
{
    // A valid option stands before --help, which must still win over starting a run.
    const run_program::result_tp help = run_program::run(vpscan + " --steps 40 --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // With a start position of 0, rfind can match only at the beginning, so 0 means the text
    // starts this way; the rest may change freely.
    EXPECT_EQ(help.out.rfind("usage: vpscan [--steps N] [--bins B] [--vp-max V] [--arithmetic compatible|accurate]", 0), 0u);
    EXPECT_EQ(help.out.back(), '\n');
    const run_program::result_tp version = run_program::run(vpscan + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vpscan ") + QAVRIN_VERSION + "\n");
    EXPECT_EQ(run_program::run(vpscan + " -h").out, help.out);
    // Writes to /dev/full fail for want of space, often only when buffered text is flushed, so the
    // program must check its output after flushing. Status 1 keeps this apart from the 2 of a bad
    // option.
    EXPECT_EQ(run_program::run(vpscan + " --help", "/dev/full").status, 1);
}

}  // namespace
