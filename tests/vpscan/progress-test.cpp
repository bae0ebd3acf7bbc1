// The progress of a long run, as a terminal and as a log see it.
#include "vpscan/cli/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace {

using namespace std::chrono_literals;

TEST(progress, on_a_terminal_one_line_rewritten_in_place)
{
    std::ostringstream out;
    progress_tp progress(out, "vpscan x", 10, 2, true);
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
    progress_tp progress(out, "vpscan x", 10, 1, true);
    progress.interrupted();
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(progress, in_a_log_plain_lines_now_and_then)
{
    std::ostringstream out;
    progress_tp progress(out, "vpscan x", 10, 2, false, 0s);
    progress.update(5);
    progress.update(10);
    progress.finish();
    EXPECT_EQ(out.str(), "vpscan x: 10 slices on 2 threads\n"
                         "vpscan x: 5/10 slices, 50.0 %, 0:00:00 elapsed, about 0:00:00 left\n"
                         "vpscan x: 10/10 slices, 100.0 %, 0:00:00 elapsed\n"
                         "vpscan x: done, 10 slices in 0:00:00\n");
    std::ostringstream quiet;
    progress_tp seldom(quiet, "vpscan x", 10, 1, false);  // every 30 s: nothing in between here
    seldom.update(5);
    EXPECT_EQ(quiet.str(), "vpscan x: 10 slices on 1 thread\n");
}

TEST(progress, clock_text)
{
    EXPECT_EQ(progress_tp::clock_text(0s), "0:00:00");
    EXPECT_EQ(progress_tp::clock_text(59s), "0:00:59");
    EXPECT_EQ(progress_tp::clock_text(3725s), "1:02:05");
    EXPECT_EQ(progress_tp::clock_text(100h + 1min), "100:01:00");
}

}  // namespace
