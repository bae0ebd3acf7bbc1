// The progress of a long run, as a terminal and as a log see it.
#include "vpscan/app/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(progress, on_a_terminal_one_line_rewritten_in_place)
{
    std::ostringstream out;
    app::progress_tp progress(out, "vpscan x", 10, 2, true);
    // The description on a line of its own keeps the rewritten one short.
    const std::string start = "vpscan x:\n\r0/10 slices, 0.0 %, 0:00:00 elapsed\x1b[K";
    EXPECT_EQ(out.str(), start);
    progress.update(3);  // within a quarter of a second: not redrawn
    EXPECT_EQ(out.str(), start);
    progress.finish();
    EXPECT_EQ(out.str(), start + "\r10/10 slices, 100.0 %, 0:00:00 elapsed\x1b[K\n");
}

TEST(progress, an_interrupted_terminal_line_is_ended)
{
    std::ostringstream out;
    app::progress_tp progress(out, "vpscan x", 10, 1, true);
    progress.interrupted();
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(progress, in_a_log_plain_lines_now_and_then)
{
    std::ostringstream out;
    app::progress_tp progress(out, "vpscan x", 10, 2, false, 0s);
    progress.update(5);
    progress.update(10);
    progress.finish();
    EXPECT_EQ(out.str(), "vpscan x: 10 slices on 2 threads\n"
                         "vpscan x: 5/10 slices, 50.0 %, 0:00:00 elapsed, about 0:00:00 left\n"
                         "vpscan x: 10/10 slices, 100.0 %, 0:00:00 elapsed\n"
                         "vpscan x: done, 10 slices in 0:00:00\n");
    std::ostringstream quiet;
    app::progress_tp seldom(quiet, "vpscan x", 10, 1, false);  // every 30 s: nothing in between here
    seldom.update(5);
    EXPECT_EQ(quiet.str(), "vpscan x: 10 slices on 1 thread\n");
}

TEST(progress, clock_text)
{
    EXPECT_EQ(app::progress_tp::clock_text(0s), "0:00:00");
    EXPECT_EQ(app::progress_tp::clock_text(59s), "0:00:59");
    EXPECT_EQ(app::progress_tp::clock_text(3725s), "1:02:05");
    EXPECT_EQ(app::progress_tp::clock_text(100h + 1min), "100:01:00");
}

// The estimate follows this run's recent rate: slices of a grid differ in
// cost, the first ones dearest.
TEST(progress, time_left_from_the_recent_rate)
{
    const struct {
        std::deque<app::progress_sample_tp> samples;
        std::int32_t left;
        std::optional<double> expected;
    } cases[] = {
        {{{0, 0}, {10, 10}, {20, 20}}, 10, 10.0},                    // a steady rate
        {{{0, 0}, {30, 10}, {40, 30}, {50, 50}}, 50, 25.0},          // dear first slices: the last 12.5 s
        {{{0, 0}, {10, 5}, {100, 6}, {130, 6}}, 4, 480.0},           // a dear slice at the end: 120 s a slice
        {{{0, 0}, {10, 5}, {100, 5}, {130, 5}}, 5, 130.0},           // no slice in the window: since the start
        {{{0, 0}, {5, 0}}, 10, std::nullopt},                        // nothing done yet
        {{{0, 0}}, 10, std::nullopt},
        {{{0, 0}, {3, 3}}, 0, 0.0},                                  // nothing left
    };
    for (const auto& c : cases) {
        const std::optional<double> left = app::seconds_left(c.samples, c.left);
        ASSERT_EQ(left.has_value(), c.expected.has_value()) << c.samples.size() << " samples";
        if (left) {
            EXPECT_DOUBLE_EQ(*left, *c.expected) << c.samples.size() << " samples";
        }
    }
}

// Before the first slice ends (a slice of a large grid takes hours), the
// estimate comes from the rows scanned inside the slices under way.
TEST(progress, time_left_from_the_work_inside_the_first_slices)
{
    const struct {
        double elapsed, work_done;
        std::optional<double> expected;
    } cases[] = {
        {100, 0.01, 9900.0}, {30, 0.5, 30.0}, {30, 1, 0.0}, {30, 0, std::nullopt}, {0, 0.1, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> left = app::seconds_left_within_slices(c.elapsed, c.work_done);
        ASSERT_EQ(left.has_value(), c.expected.has_value()) << c.elapsed << " s, " << c.work_done;
        if (left) {
            EXPECT_DOUBLE_EQ(*left, *c.expected) << c.elapsed << " s, " << c.work_done;
        }
    }
    std::ostringstream out;
    app::progress_tp progress(out, "vpscan x", 1000000, 1, false, 0s);
    progress.update(0);
    progress.update(0, 1e-12);
    std::istringstream lines(out.str());
    std::string first, nothing_yet, estimated;
    std::getline(lines, first);
    std::getline(lines, nothing_yet);
    std::getline(lines, estimated);
    EXPECT_EQ(nothing_yet.find("left"), std::string::npos) << nothing_yet;
    EXPECT_EQ(estimated.rfind("vpscan x: 0/1000000 slices, 0.0 %, 0:00:00 elapsed, about ", 0), 0u) << estimated;
    EXPECT_NE(estimated.find(" left"), std::string::npos) << estimated;
    // Beyond what a clock reading holds: years.
    EXPECT_EQ(app::progress_tp::left_text(59), "0:00:59");
    EXPECT_EQ(app::progress_tp::left_text(3.15576e10), "1e+03 years");
}

// A resumed run says how many slices came from the checkpoint, counts them
// as done, and a checkpoint written is a line of the log.
TEST(progress, a_resumed_run_and_its_checkpoints)
{
    std::ostringstream out;
    app::progress_tp progress(out, "vpscan x", 10, 2, false, 0s, 4);
    progress.update(6);
    progress.note("checkpoint of 6 slices written to run.cp");
    progress.finish();
    EXPECT_EQ(out.str(), "vpscan x: 10 slices, 4 of them from the checkpoint, on 2 threads\n"
                         "vpscan x: 6/10 slices, 60.0 %, 0:00:00 elapsed, about 0:00:00 left\n"
                         "vpscan x: checkpoint of 6 slices written to run.cp\n"
                         "vpscan x: done, 10 slices in 0:00:00\n");
    std::ostringstream terminal;
    app::progress_tp drawn(terminal, "vpscan x", 10, 2, true, 0s, 4);
    EXPECT_EQ(terminal.str(), "vpscan x (4 of 10 slices from the checkpoint):\n\r4/10 slices, 40.0 %, "
                              "0:00:00 elapsed\x1b[K");
}

}  // namespace
