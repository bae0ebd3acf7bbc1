// Larger grids against the literal offers (minutes, not under the
// sanitizers).
#include "vpscan/scan/fast-scan.h"
#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "tests/support/simd-paths.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using namespace scan;

// Runs the fast scan and the literal offers into two stores built alike and requires the stores to
// be equal. Slices accumulate in a store, so apart from a grid's first slice, each is scanned
// against what the earlier ones kept. One suite compares after every slice, one after a whole grid
// for each path and arithmetic, and one after a single slice of a 100-step grid.
class larger_grid : public ::testing::TestWithParam<int> {};

TEST_P(larger_grid, all_slices_equal_literal_offers)
{
    const int n_steps = GetParam();
    min_s_vps_tp fast(n_steps, 1000), literal(n_steps, 1000);
    for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0) {
        scan_slice(fast, n_steps, i_a_0);
        reference::offer_slice_literally(literal, n_steps, i_a_0);
        // Both stores hold the same slices here, so the first mismatch names the slice that caused
        // it; ASSERT stops before later slices build on it.
        ASSERT_TRUE(store_equality::stores_equal(literal, fast))
            << n_steps << " steps, after slice " << i_a_0;
    }
}

// With screen lanes in blocks of 16, 17 steps leave one real lane in the second block and 32 fill
// both.
INSTANTIATE_TEST_SUITE_P(step_counts, larger_grid, ::testing::Values(17, 20, 25, 32));

// Every path on larger grids, each against the literal store of the grid,
// in both arithmetics.
class larger_grid_path
    : public ::testing::TestWithParam<std::tuple<simd_path_tp, model::arithmetic_tp>> {};

TEST_P(larger_grid_path, equals_literal_offers)
{
    const simd_path_tp path = std::get<0>(GetParam());
    const model::arithmetic_tp arithmetic = std::get<1>(GetParam());
    SKIP_UNLESS_SUPPORTED(path);
    for (int n_steps : {23, 31}) {
        // The arithmetic goes in through the stores alone, so both must be given the same one.
        min_s_vps_tp fast(n_steps, 1000, arithmetic), literal(n_steps, 1000, arithmetic);
        for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
            scan_slice(fast, n_steps, i_a_0, path);
        reference::offer_all_literally(literal, n_steps);
        EXPECT_TRUE(store_equality::stores_equal(literal, fast))
            << n_steps << " steps, " << simd_path_name(path) << ", " << model::arithmetic_name(arithmetic);
    }
}

INSTANTIATE_TEST_SUITE_P(
    paths, larger_grid_path,
    ::testing::Combine(all_simd_paths,
                       ::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate)),
    [](const ::testing::TestParamInfo<std::tuple<simd_path_tp, model::arithmetic_tp>>& info) {
        // Test names may hold only letters, digits and underscores, hence the joining underscore.
        return std::string(simd_path_name(std::get<0>(info.param))) + "_"
               + model::arithmetic_name(std::get<1>(info.param));
    });

// One slice of the real grid: 2.98e8 literal offers.
class real_grid_slice : public ::testing::TestWithParam<int> {};

TEST_P(real_grid_slice, equals_literal_offers)
{
    const int i_a_0 = GetParam();
    min_s_vps_tp fast(100, 1000), literal(100, 1000);
    // Both stores start empty, so no earlier slice's kept s plays a part.
    scan_slice(fast, 100, i_a_0);
    reference::offer_slice_literally(literal, 100, i_a_0);
    EXPECT_TRUE(store_equality::stores_equal(literal, fast)) << "slice " << i_a_0;
}

INSTANTIATE_TEST_SUITE_P(step_100, real_grid_slice, ::testing::Values(37));

}  // namespace
