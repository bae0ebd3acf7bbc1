// The refinement's and the proofs' thread pool: every bin done once, and a
// failure in any thread's work reaches the caller after all have stopped
// (it used to end the process).
#include "vpscan/frontier/on-threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

TEST(on_threads, every_bin_once)
{
    for (const int threads : {1, 3, 8, 64}) {
        std::vector<std::atomic<int>> done(1000);
        std::atomic<std::size_t> next{0};
        frontier::on_threads(threads, done.size(), [&] {
            for (std::size_t k; (k = next++) < done.size();)
                ++done[k];
        });
        for (const auto& d : done)
            EXPECT_EQ(d.load(), 1) << threads << " threads";
    }
}

// Out of memory in one thread's work, in the calling thread's or in all:
// the caller gets the exception, once every thread has returned.
TEST(on_threads, a_failure_in_the_work_reaches_the_caller)
{
    const struct {
        const char* name;
        std::size_t failing_bin;  // the bin whose work throws
    } cases[] = {{"the first bin", 0}, {"a later bin", 57}, {"the last bin", 99}};
    for (const auto& c : cases) {
        std::atomic<std::size_t> next{0};
        std::atomic<int> running{0};
        const auto work = [&] {
            ++running;
            for (std::size_t k; (k = next++) < 100;)
                if (k == c.failing_bin) {
                    --running;
                    throw std::bad_alloc();
                }
            --running;
        };
        EXPECT_THROW(frontier::on_threads(4, 100, work), std::bad_alloc) << c.name;
        EXPECT_EQ(running.load(), 0) << c.name << ": a thread still ran";
    }
    EXPECT_THROW(frontier::on_threads(4, 100, [] { throw std::runtime_error("every thread"); }),
                 std::runtime_error);
}

}  // namespace
