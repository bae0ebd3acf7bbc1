// The grid on several threads against one thread: the same store, bit for
// bit, whatever the number of threads; the merge of stores as a table of
// cases; grid order as the literal offers offers.
#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/sample-in-parallel.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using case_tp = std::tuple<model::arithmetic_tp, int>;  // arithmetic, bins

class threads_against_one : public ::testing::TestWithParam<case_tp> {};

TEST_P(threads_against_one, same_store_for_every_thread_count)
{
    const model::arithmetic_tp arithmetic = std::get<0>(GetParam());
    const int n_bins = std::get<1>(GetParam());
    for (const int n_steps : {20, 33, 47, 60}) {
        min_s_vps_tp one(n_steps, n_bins, arithmetic);
        for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
            one.sample_slice(i_a_0);
        for (const int n_threads : {1, 2, 3, 8}) {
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

INSTANTIATE_TEST_SUITE_P(
    cases, threads_against_one,
    ::testing::Combine(::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate),
                       ::testing::Values(1, 1000, 12000)),
    [](const ::testing::TestParamInfo<case_tp>& info) {
        return std::string(model::arithmetic_name(std::get<0>(info.param))) + "_"
               + std::to_string(std::get<1>(info.param)) + "_bins";
    });

// A stop set before the start: nothing is merged, and the run says so.
TEST(sample_in_parallel, a_stop_ends_the_run_without_a_store)
{
    std::atomic<bool> stop{true};
    min_s_vps_tp store(40, 1000);
    run::parallel_run_tp run;
    run.n_threads = 2;
    run.stop = &stop;
    EXPECT_FALSE(run::sample_in_parallel(store, run));
    for (const auto& kept : store.bins_mb)
        EXPECT_EQ(kept, nullptr);
}

// Every offer of a small grid, in the literal offers's order: each one is
// offered before the next and not after it.
TEST(offered_before, follows_the_literal_order)
{
    const int n_steps = 4;  // an even count: no offer repeats another
    std::vector<std::unique_ptr<s_vp_tp>> offers;
    for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
        for_each_offer_of_slice(n_steps, i_a_0, [&](auto... indices) {
            offers.push_back(std::make_unique<s_vp_tp>(indices...));
        });
    ASSERT_EQ(offers.size(), 3u * 1024 - 2 * 256);
    for (std::size_t i = 0; i + 1 < offers.size(); ++i) {
        EXPECT_TRUE(offered_before(*offers[i], *offers[i + 1])) << store_equality::describe(*offers[i]);
        EXPECT_FALSE(offered_before(*offers[i + 1], *offers[i])) << store_equality::describe(*offers[i]);
    }
    EXPECT_FALSE(offered_before(*offers[5], *offers[5]));
}

// A record of the 6-step grid at the given position with the given s.
std::unique_ptr<s_vp_tp> record(int i_a_0, int i_b_0, int i_gamma_1, double s)
{
    auto r = std::make_unique<s_vp_tp>(i_a_0, i_b_0, 1, 2, 3, i_gamma_1, 5);
    r->s_mb = s;
    return r;
}

TEST(merge_bin, as_if_offered_in_grid_order)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct case_tp {
        const char* what;
        // (i_a_0, i_b_0, i_gamma_1, s) of each candidate, in the order handed over
        std::vector<std::tuple<int, int, int, double>> candidates;
        int kept;  // index of the candidate the merge keeps, -1: none
    };
    const case_tp cases[] = {
        {"nothing", {}, -1},
        {"one", {{2, 1, 3, 0.5}}, 0},
        {"the least s", {{0, 1, 3, 0.5}, {4, 2, 3, 0.25}}, 1},
        {"equal s: the earlier slice", {{4, 2, 3, 0.25}, {1, 2, 3, 0.25}}, 1},
        {"equal s: equal-gamma before crossed", {{1, 2, 2, 0.25}, {1, 2, 3, 0.25}}, 1},
        {"equal s: the earlier i_b_0", {{1, 3, 3, 0.25}, {1, 2, 3, 0.25}}, 1},
        {"a later NaN takes the bin", {{0, 1, 3, 0.5}, {3, 1, 3, nan}}, 1},
        {"a later number displaces an earlier NaN", {{3, 1, 3, 0.5}, {0, 1, 3, nan}}, 0},
        {"an earlier NaN, then the least of the rest",
         {{4, 1, 3, 0.1}, {0, 1, 3, nan}, {2, 1, 3, 0.3}}, 0},
    };
    for (const case_tp& c : cases) {
        std::vector<std::unique_ptr<s_vp_tp>> candidates;
        std::vector<const s_vp_tp*> given;
        for (const auto& [a, b, g1, s] : c.candidates) {
            candidates.push_back(record(a, b, g1, s));
            given.push_back(candidates.back().get());
        }
        candidates.push_back(nullptr);  // an empty bin of another store
        const std::unique_ptr<s_vp_tp> kept = merge_bin(std::move(candidates));
        if (c.kept < 0)
            EXPECT_EQ(kept, nullptr) << c.what;
        else
            EXPECT_EQ(kept.get(), given[static_cast<std::size_t>(c.kept)]) << c.what;
    }
}

}  // namespace
