// A bin's proof runs in a fixed amount of memory whatever its budget: the
// depth-first stack holds a box a level. A bin that cannot finish (near the
// top, to 1e-12) is run in a child process with a small and a large box
// budget; the child's peak resident memory must not grow with the budget.
#include "vpscan/certify/certify-rows.h"
#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t n_bins = 1000;

// The child's peak resident memory in kB, after proving bin k of `rows` with
// `boxes` boxes.
long peak_kilobytes(const std::vector<std::optional<frontier::row_tp>>& rows, std::size_t k, std::int64_t boxes)
{
    const pid_t child = fork();
    if (child == 0) {
        const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), n_bins, 1);
        certify::budget_tp budget;
        budget.box_limit = boxes;
        const certify::certificate_tp c = certify::certify_bin(certify::claim_of(*rows[k], range, 1e-12), budget);
        _exit(c.outcome == certify::outcome_tp::out_of_boxes && c.boxes == boxes ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not run out of boxes";
    return usage.ru_maxrss;
}

TEST(certify_memory, does_not_grow_with_the_budget)
{
    min_s_vps_tp store(100, static_cast<std::int32_t>(n_bins), model::arithmetic_tp::accurate);
    for (std::int32_t i = 0; i < 100; ++i)
        store.sample_slice(i);
    const auto rows = frontier::refine(frontier::rows_of(store), 2);
    const long small = peak_kilobytes(rows, 82, 20000), large = peak_kilobytes(rows, 82, 2000000);
    EXPECT_LT(large - small, 4 * 1024) << "peak " << small << " kB with 2e4 boxes, " << large << " kB with 2e6";
}

}  // namespace
