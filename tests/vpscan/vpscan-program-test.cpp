// The vpscan program as a user runs it: its tables and progress.
#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "common/simd-path.h"
#include "tests/support/checkpoint-checksum.h"
#include "tests/support/run-program.h"
#include "tests/support/text-difference.h"
#include "tests/vpscan/program-runs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace program_runs;

TEST(vpscan_program, prints_the_table_of_the_literal_offers)
{
    const run_program::result_tp r = run_program::run(vpscan);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(text_difference::same_text(fixture_table(), r.out));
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

// Another grid and bin count: the accurate arithmetic by default, the table
// of the literal offers after one comment line, progress that says the same.
TEST(vpscan_program, another_grid_takes_the_accurate_arithmetic)
{
    min_s_vps_tp literal(12, 50, model::arithmetic_tp::accurate);
    reference::offer_all_literally(literal, 12);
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
