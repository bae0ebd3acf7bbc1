// The sampler against the literal offering loop: identical stores, bit for bit.
#include "fast-scan.h"
#include "literal-offers.h"
#include "min-s-vps.h"
#include "store-equality.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

class silent_progress_tp {
public:
    silent_progress_tp() : saved_mb{std::cerr.rdbuf(sink_mb.rdbuf())} {}
    ~silent_progress_tp() { std::cerr.rdbuf(saved_mb); }

private:
    std::ostringstream sink_mb;
    std::streambuf* saved_mb;
};

class whole_grid : public ::testing::TestWithParam<int> {};

TEST_P(whole_grid, sample_equals_literal_offers)
{
    const int n_steps = GetParam();
    for (int n_bins : {1, 7, 1000}) {
        min_s_vps_tp fast(n_steps, n_bins), literal(n_steps, n_bins);
        {
            silent_progress_tp quiet;
            fast.sample();
        }
        offer_all_literally(literal, n_steps);
        EXPECT_TRUE(store_equality::stores_equal(literal, fast))
            << n_steps << " steps, " << n_bins << " bins";
    }
}

INSTANTIATE_TEST_SUITE_P(step_counts, whole_grid, ::testing::Range(0, 17));

// One slice after others: the fast slice must reproduce the literal one from
// a store that is already filled, where most groups are skipped by bounds.
TEST(fast_scan, slice_on_a_filled_store)
{
    for (int n_steps : {9, 14})
        for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0) {
            min_s_vps_tp fast(n_steps, 1000), literal(n_steps, 1000);
            for (int other = n_steps - 1; other >= 0; --other)
                if (other != i_a_0) {
                    scan_slice(fast, n_steps, other);
                    scan_slice(literal, n_steps, other);
                }
            ASSERT_TRUE(store_equality::stores_equal(literal, fast));
            scan_slice(fast, n_steps, i_a_0);
            offer_slice_literally(literal, n_steps, i_a_0);
            EXPECT_TRUE(store_equality::stores_equal(literal, fast))
                << n_steps << " steps, slice " << i_a_0;
        }
}

}  // namespace
