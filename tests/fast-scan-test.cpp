// The sampler against the literal offering loop: identical stores, bit for
// bit, on every vector path of the screen.
#include "fast-scan.h"
#include "literal-offers.h"
#include "min-s-vps.h"
#include "simd-paths.h"
#include "store-equality.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

namespace {

// The literal store of a whole grid, made once for all paths.
const min_s_vps_tp& literal_store(int n_steps, int n_bins)
{
    static std::map<std::pair<int, int>, std::unique_ptr<min_s_vps_tp>> stores;
    std::unique_ptr<min_s_vps_tp>& store = stores[{n_steps, n_bins}];
    if (!store) {
        store = std::make_unique<min_s_vps_tp>(n_steps, n_bins);
        offer_all_literally(*store, n_steps);
    }
    return *store;
}

class whole_grid : public ::testing::TestWithParam<simd_path_tp> {};

// Every step count up to 16, with bin counts from one bin to bins so narrow
// that the single-precision stage cannot place a group and passes them all.
TEST_P(whole_grid, equals_literal_offers)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    for (int n_steps = 2; n_steps <= 16; ++n_steps)
        for (int n_bins : {1, 7, 1000, 300000}) {
            if (n_bins == 300000 && n_steps > 12)
                continue;  // the fallback is the same on every grid; its literal store is not cheap
            min_s_vps_tp fast(n_steps, n_bins);
            for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
                scan_slice(fast, n_steps, i_a_0, path);
            ASSERT_TRUE(store_equality::stores_equal(literal_store(n_steps, n_bins), fast))
                << n_steps << " steps, " << n_bins << " bins, " << simd_path_name(path);
        }
}

// One slice after others: the fast slice must reproduce the literal one from
// a store that is already filled, where most groups are skipped by bounds.
TEST_P(whole_grid, slice_on_a_filled_store)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    for (int n_steps : {9, 14})
        for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0) {
            min_s_vps_tp fast(n_steps, 1000), literal(n_steps, 1000);
            for (int other = n_steps - 1; other >= 0; --other)
                if (other != i_a_0) {
                    scan_slice(fast, n_steps, other, path);
                    scan_slice(literal, n_steps, other, path);
                }
            ASSERT_TRUE(store_equality::stores_equal(literal, fast));
            scan_slice(fast, n_steps, i_a_0, path);
            offer_slice_literally(literal, n_steps, i_a_0);
            EXPECT_TRUE(store_equality::stores_equal(literal, fast))
                << n_steps << " steps, slice " << i_a_0 << ", " << simd_path_name(path);
        }
}

INSTANTIATE_TEST_SUITE_P(paths, whole_grid, all_simd_paths, simd_path_test_name);

}  // namespace
