// vpscan --resume as a user runs it: a checkpoint keeps every setting that
// shapes the table, --resume FILE alone writes the uninterrupted run's
// table, a setting restated otherwise is refused naming it (saved proofs
// never dropped), and a certification's budget may change.
#include "vpscan/run/checkpoint.h"

#include "tests/support/run-program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string vpscan = run_program::quoted(VPSCAN_PATH);
const std::string grid = " --steps 30 --bins 4 --vp-max 0.03";

std::string folder_for(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + "resume-" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// What a run leaves: its standard output, or its --output file when named.
std::string table_of(const run_program::result_tp& r, const std::string& output)
{
    return output.empty() ? r.out : run_program::read_file(output);
}

// Each run checkpointed to its end, then resumed with --resume alone: the
// table of the run itself, refined, certified, at its digits, in its file.
TEST(resume_program, resume_alone_goes_on_with_every_setting)
{
    const struct {
        std::string options;
        bool to_file;
    } cases[] = {
        {" --refine --digits 17", false},
        {" --digits 12", true},
        {" --certify 1e-2 --certify-boxes 3000 --digits 17", false},
        {" --certify 1e-2 --certify-seconds 100 --digits 9", true},
    };
    for (const auto& c : cases) {
        const std::string folder = folder_for("alone");
        const std::string cp = folder + "/run.cp", first = folder + "/first.txt", again = folder + "/again.txt";
        const std::string output = c.to_file ? " --output " + run_program::quoted(again) : "";
        const run_program::result_tp whole =
            run_program::run(vpscan + grid + c.options + (c.to_file ? " --output " + run_program::quoted(first) : ""));
        ASSERT_EQ(whole.status, 0) << c.options << ": " << whole.err;
        const run_program::result_tp kept =
            run_program::run(vpscan + grid + c.options + output + " --checkpoint " + run_program::quoted(cp));
        ASSERT_EQ(kept.status, 0) << c.options << ": " << kept.err;
        std::filesystem::remove(again);
        const run_program::result_tp resumed = run_program::run(vpscan + " --resume " + run_program::quoted(cp));
        EXPECT_EQ(resumed.status, 0) << c.options << ": " << resumed.err;
        EXPECT_EQ(table_of(resumed, c.to_file ? again : ""), table_of(whole, c.to_file ? first : ""))
            << c.options << ": the resumed run wrote another table";
        if (c.to_file) {
            EXPECT_EQ(resumed.out, "") << c.options;
        }
        std::filesystem::remove_all(folder);
    }
}

// The checkpoint's text with its settings' lines taken out: a checkpoint
// of the earlier format, which kept none.
std::string without_settings(const std::string& text)
{
    std::string body = text.substr(0, text.rfind("checksum "));
    body.replace(0, std::string("vpscan checkpoint 2").size(), "vpscan checkpoint 1");
    for (const char* name : {"\ndigits ", "\nrefine\n", "\ncertify ", "\noutput "}) {
        const std::size_t at = body.find(name);
        if (at != std::string::npos)
            body.erase(at + 1, body.find('\n', at + 1) - at);
    }
    char line[40];
    std::snprintf(line, sizeof line, "checksum %016llx\n", static_cast<unsigned long long>(run::fnv1a_64(body)));
    return body + line;
}

// A setting stated otherwise than the checkpoint's run: refused in one
// line naming it, status 1, nothing written, the checkpoint (and the proofs
// it holds) untouched. A checkpoint of the earlier format keeps no settings
// but its proofs: a run that would drop them is refused the same way.
TEST(resume_program, another_setting_is_refused_naming_it)
{
    const std::string folder = folder_for("refused");
    const std::string cp = folder + "/run.cp", old = folder + "/old.cp";
    const struct {
        std::string first, resumed, message;
        bool old_format;
    } cases[] = {
        {" --digits 17", " --digits 6", "it is of another run (17 digits, not 6)", false},
        {" --certify 1e-2 --certify-boxes 3000", " --certify 1e-3",
         "it is of another run (certified to 1e-2, not to 1e-3)", false},
        {" --certify 1e-2 --certify-boxes 3000 --digits 9", " --certify 0.001 --digits 8",
         "it is of another run (9 digits, not 8; certified to 1e-2, not to 0.001)", false},
        {" --output " + folder + "/a.txt", " --output " + folder + "/b.txt",
         "it is of another run (the table to " + folder + "/a.txt, not to " + folder + "/b.txt)", false},
        {" --certify 1e-2 --certify-boxes 3000", " --checkpoint " + old,
         "it is of another run (proofs to 0.01 saved, and this run certifies nothing)", true},
        {" --certify 1e-2 --certify-boxes 3000", " --certify 1e-3 --checkpoint " + old,
         "it is of another run (proofs to 0.01 saved, not to 1e-3)", true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run_program::run(vpscan + grid + c.first + " --checkpoint " + run_program::quoted(cp)).status, 0)
            << c.first;
        std::string from = cp;
        if (c.old_format) {
            std::ofstream(old, std::ios::binary) << without_settings(run_program::read_file(cp));
            from = old;
        }
        const std::string before = run_program::read_file(from);
        const run_program::result_tp r = run_program::run(vpscan + c.resumed + " --resume " + run_program::quoted(from));
        EXPECT_EQ(r.status, 1) << c.resumed;
        EXPECT_EQ(r.out, "") << c.resumed;
        EXPECT_EQ(r.err, "vpscan: cannot resume from " + from + ": " + c.message + "\n") << c.resumed;
        EXPECT_EQ(run_program::read_file(from), before) << c.resumed << ": the checkpoint changed";
    }
    // Restated alike, and added where the run had none: taken.
    ASSERT_EQ(run_program::run(vpscan + grid + " --checkpoint " + run_program::quoted(cp)).status, 0);
    const run_program::result_tp added = run_program::run(vpscan + " --refine --digits 6 --resume " + run_program::quoted(cp));
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, run_program::run(vpscan + grid + " --refine").out);
    const run_program::result_tp budget = run_program::run(vpscan + " --certify-boxes 5 --resume " + run_program::quoted(cp));
    EXPECT_EQ(budget.status, 2);
    EXPECT_EQ(budget.err, "vpscan: --certify-boxes needs --certify (the checkpoint's run certifies nothing)\n");
    std::filesystem::remove_all(folder);
}

// The budget of a certified run may change on resuming: the bins it cut
// short are proven again under the new one, the others kept, and the table
// is that of a run with the new budget from the start, larger or smaller.
TEST(resume_program, a_new_budget_goes_on_with_the_bins_that_ran_out)
{
    const std::string folder = folder_for("budget");
    const std::string cp = folder + "/run.cp";
    const std::string certified = grid + " --certify 1e-2 --digits 17";
    ASSERT_EQ(run_program::run(vpscan + certified + " --certify-boxes 3000 --checkpoint " + run_program::quoted(cp)).status, 0);
    const run_program::result_tp larger = run_program::run(vpscan + certified + " --certify-boxes 95000");
    ASSERT_EQ(larger.status, 0) << larger.err;
    ASSERT_NE(larger.out.find("(1 out of its 95000 boxes)"), std::string::npos) << larger.out;
    const run_program::result_tp resumed = run_program::run(
        vpscan + " --certify-boxes 95000 --resume " + run_program::quoted(cp) + " --checkpoint " + run_program::quoted(cp));
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.out, larger.out);
    EXPECT_NE(resumed.err.find("vpscan: the checkpoint's proofs had a budget of 3000 boxes a bin, this run 95000: "
                               "the bins it cut short are proven again\n"),
              std::string::npos)
        << resumed.err;
    // Now three bins are proven, one cut at 95000 boxes: a smaller budget
    // proves that one again, and those whose walk needed more than its share
    // (four fifths) or went on with the ladder over what it left open.
    const run_program::result_tp smaller = run_program::run(vpscan + " --certify-boxes 93000 --resume " + run_program::quoted(cp));
    EXPECT_EQ(smaller.status, 0) << smaller.err;
    EXPECT_EQ(smaller.out, run_program::run(vpscan + certified + " --certify-boxes 93000").out);
    EXPECT_NE(smaller.err.find("proven before, from the checkpoint)"), std::string::npos) << smaller.err;
    std::filesystem::remove_all(folder);
}

}  // namespace
