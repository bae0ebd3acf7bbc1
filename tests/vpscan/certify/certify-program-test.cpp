// vpscan --certify as a user runs it: refusals, the certified table and its
// column, the same table for any thread count, bins out of their budget
// counted, and a signal during the proofs.
#include "tests/support/checkpoint-checksum.h"
#include "tests/support/run-program.h"
#include "tests/support/table-lines.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string vpscan = run_program::quoted(VPSCAN_PATH);

using table_lines::data_lines;

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string last_line(const std::string& text)
{
    const std::size_t end = text.find_last_not_of('\n');
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(certify_program, refused_before_any_work)
{
    const struct {
        std::string command, message;
    } cases[] = {
        {"--certify 0", "vpscan: --certify: 0 is out of range (1e-15 to 1)"},
        {"--certify x", "vpscan: --certify: 'x' is not a decimal number"},
        {"--certify", "vpscan: --certify needs a value"},
        {"--certify-seconds 5", "vpscan: --certify-seconds needs --certify"},
        {"--certify-boxes 5", "vpscan: --certify-boxes needs --certify"},
        {"--certify 1e-4 --certify-boxes 0", "vpscan: --certify-boxes: 0 is out of range (1 to 1000000000000)"},
        {"--certify 1e-4 --certify-boxes 1e6", "vpscan: --certify-boxes: '1e6' is not a whole number"},
        {"--certify 1e-4 --certify-seconds 0", "vpscan: --certify-seconds: 0 is out of range (0.1 to 86400)"},
        {"--certify 1e-4 --arithmetic compatible", "vpscan: --certify needs the accurate arithmetic, not --arithmetic compatible"},
        {"--evaluate --certify 1e-4", "vpscan: --evaluate takes only --any, --bins, --vp-max, --digits and --arithmetic accurate"},
    };
    for (const auto& c : cases) {
        const run_program::result_tp r = run_program::run(vpscan + " " + c.command);
        EXPECT_EQ(r.status, 2) << c.command;
        EXPECT_EQ(r.out, "") << c.command;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << c.command;
    }
}

// The certified table is the refined one with s_lower after s: every bin
// within EPS, its bound below its s, the same for 1 and 3 threads, and
// --evaluate reads it.
TEST(certify_program, certified_table_of_a_small_grid)
{
    const std::string grid = " --steps 30 --bins 4 --vp-max 0.03 --digits 17";
    const run_program::result_tp refined = run_program::run(vpscan + grid + " --refine");
    const run_program::result_tp one = run_program::run(vpscan + grid + " --certify 1e-4 --threads 1");
    const run_program::result_tp three = run_program::run(vpscan + grid + " --certify 1e-4 --threads 3");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(one.out, three.out);
    std::istringstream in(one.out);
    std::string comment, header;
    std::getline(in, comment);
    std::getline(in, header);
    EXPECT_EQ(comment, std::string("# vpscan ") + QAVRIN_VERSION
                           + ", 30 steps, 4 bins, accurate arithmetic, vp up to 0.03, refined, certified to 1e-4"
                             " in at most 5000000 boxes a bin");
    EXPECT_EQ(header, "# entry vp s s_lower a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1");
    const auto r = data_lines(refined.out), c = data_lines(one.out);
    ASSERT_EQ(r.size(), c.size());
    ASSERT_EQ(c.size(), 4u);
    for (std::size_t i = 0; i < c.size(); ++i) {
        ASSERT_EQ(c[i].size(), 12u);
        std::vector<std::string> without_bound = c[i];
        without_bound.erase(without_bound.begin() + 3);
        EXPECT_EQ(without_bound, r[i]) << "bin " << c[i][0] << " is not the refined row";
        const double s = number(c[i][2]), s_lower = number(c[i][3]);
        EXPECT_LE(s_lower, s);
        EXPECT_LE(s - s_lower, 1e-4) << "bin " << c[i][0];
    }
    EXPECT_NE(one.err.find("vpscan: certifying 4 bins to 1e-4 on 1 thread, at most 5000000 boxes a bin\n"), std::string::npos)
        << one.err;
    EXPECT_NE(one.err.find("vpscan: certified 4 bins in "), std::string::npos) << one.err;
    const std::string path = ::testing::TempDir() + "certified.txt";
    { std::ofstream(path) << one.out; }
    const run_program::result_tp evaluated = run_program::run(vpscan + " --evaluate --bins 4 --vp-max 0.03 --digits 17 < " + path);
    EXPECT_EQ(evaluated.status, 0) << evaluated.err;
    EXPECT_EQ(data_lines(evaluated.out).size(), 4u);
    std::remove(path.c_str());
}

// A grid too coarse to reach every bin (3 steps occupy 2 of these 6): the
// refinement fills the others and the proofs cover them too.
TEST(certify_program, the_bins_the_refinement_added_are_certified)
{
    const std::string grid = " --steps 3 --bins 6 --vp-max 0.03 --digits 17";
    const run_program::result_tp scanned = run_program::run(vpscan + grid);
    const run_program::result_tp r = run_program::run(vpscan + grid + " --certify 1e-2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(data_lines(scanned.out).size(), 2u);
    const std::string comment = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(comment.rfind(std::string("# vpscan ") + QAVRIN_VERSION
                                + ", 3 steps, 6 bins, accurate arithmetic, vp up to 0.03, refined, certified to 1e-2",
                            0),
              0u)
        << comment;
    const std::string added = ", 4 bins added by the refinement";
    EXPECT_EQ(comment.substr(comment.size() - std::min(comment.size(), added.size())), added) << comment;
    const auto c = data_lines(r.out);
    ASSERT_EQ(c.size(), 6u);
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i][0], std::to_string(i));
        EXPECT_LE(number(c[i][2]) - number(c[i][3]), 1e-2 * (1 + 1e-12)) << "bin " << i;
    }
    EXPECT_NE(r.err.find("vpscan: certified 6 bins in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": 6 to 1e-2;"), std::string::npos) << r.err;
}

// 50 bins to 1e-4: the bins below vp = 0.07 are certified; the top bin,
// where the surface is flat, runs out of a short budget, writes the bound it
// reached and is counted in the table's last line; the same table on 1 and
// 3 threads, since the budget counts boxes.
TEST(certify_program, fifty_bins_with_the_top_bin_out_of_boxes)
{
    const std::string command = vpscan + " --bins 50 --certify 1e-4 --certify-boxes 1000000 --digits 17 --threads ";
    const run_program::result_tp r = run_program::run(command + "3");
    EXPECT_EQ(run_program::run(command + "1").out, r.out);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = data_lines(r.out);
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& line : lines) {
        const double vp = number(line[1]), s = number(line[2]), s_lower = number(line[3]);
        EXPECT_LE(s_lower, s) << "bin " << line[0];
        if (vp < 0.06) {
            EXPECT_LE(s - s_lower, 1e-4) << "bin " << line[0];
        }
    }
    EXPECT_LE(number(lines.back()[3]), 0.0) << "the top bin's bound is above its least s, 0";
    const std::string last = last_line(r.out);
    EXPECT_EQ(last.rfind("# ", 0), 0u) << last;
    EXPECT_NE(last.find("not certified to 1e-4 ("), std::string::npos) << last;
    EXPECT_NE(last.find("out of its 1000000 boxes"), std::string::npos) << last;
    // The count and the pronoun agree: one bin (here the top one) has its s_lower.
    const bool one = last.rfind("# 1 bin not certified", 0) == 0;
    EXPECT_NE(last.find(one ? ": its s_lower is the bound proven" : ": their s_lower is the bound proven"),
              std::string::npos)
        << last;
}

// SIGTERM while the bins are being proven: the documented end, no table,
// and no file under --output's name.
TEST(certify_program, a_signal_during_the_proofs_writes_no_table)
{
    const std::string folder = ::testing::TempDir() + "certify-signal";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string table = folder + "/table.txt", err = folder + "/err";
    const pid_t child = run_program::start(VPSCAN_PATH, {"--bins", "50", "--certify", "1e-6", "--output", table},
                                           folder + "/out", err);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run_program::read_file(err).find("vpscan: certifying") == std::string::npos
           && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto sent = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    EXPECT_EQ(run_program::wait_for(child), 143);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5)) << "the proofs did not stop promptly";
    EXPECT_EQ(last_line(run_program::read_file(err)), "vpscan: interrupted by SIGTERM while certifying: no table written");
    EXPECT_FALSE(std::filesystem::exists(table));
    std::filesystem::remove_all(folder);
}

// A certified run stopped by SIGTERM keeps the bins it proved in its
// checkpoint; resumed, it proves only the others and writes the table of an
// uninterrupted run.
TEST(certify_program, a_stopped_run_resumes_its_proofs)
{
    const std::string folder = ::testing::TempDir() + "certify-resume";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string cp = folder + "/run.cp", err = folder + "/err";
    const std::vector<std::string> grid = {"--steps", "30", "--bins", "4", "--vp-max", "0.03", "--digits", "17",
                                           "--certify", "1e-4"};
    std::string grid_words;
    for (const std::string& w : grid)
        grid_words += " " + w;
    const run_program::result_tp whole = run_program::run(vpscan + grid_words);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> arguments = grid;
    arguments.insert(arguments.end(), {"--checkpoint", cp, "--checkpoint-every", "1"});
    const pid_t child = run_program::start(VPSCAN_PATH, arguments, folder + "/out", err);
    // Stopped once a bin's proof is saved (every second, as they end): the
    // checkpoint's "certified EPS COUNT" line with a count of 1 or more.
    const auto saved_proofs = [&] {
        const std::string text = run_program::read_file(cp);
        const std::size_t at = text.find("\ncertified ");
        if (at == std::string::npos)
            return 0L;
        std::istringstream line(text.substr(at + 11));
        std::string epsilon;
        long count = 0;
        line >> epsilon >> count;
        return count;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (saved_proofs() == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child, SIGTERM);
    const int status = run_program::wait_for(child);
    if (status == 143) {
        // The command the stop names, run as it is: it takes the EPS, the
        // budget and the digits from the checkpoint.
        const std::string said = run_program::read_file(err);
        const std::string from = "the bins proven are saved in " + cp + " (vpscan ", to = " goes on)";
        const std::size_t at = said.find(from);
        ASSERT_NE(at, std::string::npos) << said;
        const std::size_t end = said.find(to, at);
        ASSERT_NE(end, std::string::npos) << said;
        const std::string words = said.substr(at + from.size(), end - at - from.size());
        EXPECT_EQ(words, "--resume " + cp + " --checkpoint " + cp + " --checkpoint-every 1");
        const run_program::result_tp resumed = run_program::run(vpscan + " " + words);
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_NE(resumed.err.find("proven before, from the checkpoint)"), std::string::npos) << resumed.err;
        EXPECT_EQ(resumed.out, whole.out);
    } else {
        EXPECT_EQ(status, 0) << "the run ended before the signal, or otherwise";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {


// Saved certificates that no proof could give are refused on resume, in one
// line naming the bin, though their checksum is right: s_lower above s, a
// "certified" bin far below its s, two certificates of one bin (in place of
// another's).
TEST(certify_program, crafted_checkpoint_certificates_are_refused)
{
    const std::string folder = ::testing::TempDir() + "certify-crafted";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string cp = folder + "/run.cp", crafted = folder + "/crafted.cp";
    const std::string grid = " --steps 30 --bins 4 --vp-max 0.03 --certify 1e-2";
    const run_program::result_tp made =
        run_program::run(vpscan + grid + " --checkpoint " + run_program::quoted(cp));
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string text = run_program::read_file(cp);
    const std::string body = text.substr(0, text.rfind("checksum "));
    // The certificate lines follow "certified EPS COUNT": "bin outcome s_lower boxes".
    const std::size_t heading = body.find("\ncertified ") + 1;
    const std::size_t first = body.find('\n', heading) + 1, first_end = body.find('\n', first) + 1;
    const std::string line = body.substr(first, first_end - first);
    std::istringstream fields(line);
    std::string bin, outcome, s_lower, boxes;
    fields >> bin >> outcome >> s_lower >> boxes;
    ASSERT_EQ(outcome, "certified");
    const auto with_line = [&](const std::string& new_line) {
        return body.substr(0, first) + new_line + body.substr(first_end);
    };
    // The second certificate line replaced by a copy of the first.
    const std::size_t second_end = body.find('\n', first_end) + 1;
    const std::string duplicated = body.substr(0, first_end) + line + body.substr(second_end);
    const struct {
        std::string what, body, message;
    } cases[] = {
        {"s_lower above s", with_line(bin + " certified 0x1p-1 " + boxes + "\n"),
         "vpscan: the checkpoint's certificate of bin " + bin + " is not to be trusted: s_lower 0.5 is above the bin's s"},
        {"certified far below s", with_line(bin + " certified -0x1p+0 " + boxes + "\n"),
         "vpscan: the checkpoint's certificate of bin " + bin + " is not to be trusted: s_lower -1 is more than EPS"},
        {"two certificates of a bin", duplicated, "vpscan: cannot resume from " + crafted + ": it is damaged (certificate 2)"},
    };
    for (const auto& c : cases) {
        std::ofstream(crafted, std::ios::binary) << with_checksum(c.body);
        const run_program::result_tp r =
            run_program::run(vpscan + " --resume " + run_program::quoted(crafted) + " --certify 1e-2");
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        // One line (after the progress of the scan and the refinement).
        const std::size_t at = r.err.find("vpscan: the checkpoint's") != std::string::npos
                                   ? r.err.find("vpscan: the checkpoint's") : r.err.find("vpscan: cannot resume");
        ASSERT_NE(at, std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.substr(at, c.message.size()), c.message) << c.what;
        EXPECT_EQ(r.err.find('\n', at), r.err.size() - 1) << c.what << ": " << r.err;
    }
    // The checkpoint as written resumes.
    const run_program::result_tp good =
        run_program::run(vpscan + " --resume " + run_program::quoted(cp) + " --certify 1e-2");
    EXPECT_EQ(good.status, 0) << good.err;
    std::filesystem::remove_all(folder);
}

}  // namespace
