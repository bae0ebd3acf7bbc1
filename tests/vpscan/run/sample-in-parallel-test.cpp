// The grid on several threads against one thread: the same store, bit for
// bit, whatever the number of threads.
#include "vpscan/min-s-vps.h"
#include "vpscan/run/sample-in-parallel.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <tuple>
#include <vector>

namespace {

using case_tp = std::tuple<model::arithmetic_tp, int>;  // arithmetic, bins

class threads_against_one : public ::testing::TestWithParam<case_tp> {};

// The reference store is filled slice by slice on the calling thread, and each parallel run is
// then compared with it.
TEST_P(threads_against_one, same_store_for_every_thread_count)
{
    const model::arithmetic_tp arithmetic = std::get<0>(GetParam());
    const int n_bins = std::get<1>(GetParam());
    // Of these, 47 divides by none of 2, 3 and 8 (remainders 1, 2 and 7), so its slices cannot be
    // shared out equally.
    for (const int n_steps : {20, 33, 47, 60}) {
        min_s_vps_tp one(n_steps, n_bins, arithmetic);
        for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
            one.sample_slice(i_a_0);
        for (const int n_threads : {1, 2, 3, 8}) {
            // A fresh store for each thread count, so that no result of an earlier run can hide a
            // difference.
            min_s_vps_tp many(n_steps, n_bins, arithmetic);
            run::parallel_run_tp run;
            run.n_threads = n_threads;
            ASSERT_TRUE(run::sample_in_parallel(many, run));
            EXPECT_TRUE(store_equality::stores_equal(one, many))
                << n_steps << " steps, " << n_bins << " bins, " << n_threads << " threads, "
                << model::arithmetic_name(arithmetic) << " arithmetic";
        }
    }
}

// Two arithmetics by three bin counts give six instances, each making 4 x 4 = 16 comparisons.
INSTANTIATE_TEST_SUITE_P(
    cases, threads_against_one,
    ::testing::Combine(::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate),
                       ::testing::Values(1, 1000, 12000)),
    [](const ::testing::TestParamInfo<case_tp>& info) {
        // GoogleTest needs unique names of letters, digits and underscores; the bin count, as in
        // "_1000_bins", keeps instances of one arithmetic apart.
        return std::string(model::arithmetic_name(std::get<0>(info.param))) + "_"
               + std::to_string(std::get<1>(info.param)) + "_bins";
    });

// A stop set before the start: nothing is merged, and the run says so.
TEST(sample_in_parallel, a_stop_ends_the_run_without_a_store)
{
    // Already true before the threads start, so the outcome does not hang on timing; the run holds
    // only its address, so it must outlive the call.
    std::atomic<bool> stop{true};
    min_s_vps_tp store(40, 1000);
    run::parallel_run_tp run;
    run.n_threads = 2;
    run.stop = &stop;
    EXPECT_FALSE(run::sample_in_parallel(store, run));
    for (const auto& kept : store.bins_mb)
        EXPECT_EQ(kept, nullptr);
}

}  // namespace
