// vpscan's checkpoints as a user runs them: runs stopped and resumed, and
// checkpoints it refuses.
#include "vpscan/min-s-vps.h"
#include "vpscan/s-vp.h"
#include "tests/support/checkpoint-checksum.h"
#include "tests/support/run-program.h"
#include "tests/vpscan/program-runs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace program_runs;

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
