// The sampler against the literal offers: identical stores, bit for
// bit, on every vector path of the screen and in both arithmetics.
#include "vpscan/scan/fast-scan.h"
#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "tests/support/simd-paths.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace scan;

class whole_grid : public ::testing::TestWithParam<model::arithmetic_tp> {};

std::vector<simd_path_tp> supported_paths()
{
    std::vector<simd_path_tp> paths;
    for (simd_path_tp path : {simd_path_tp::plain, simd_path_tp::avx2, simd_path_tp::avx512}) {
        if (simd_path_supported(path))
            paths.push_back(path);
        else
            std::printf("this processor has no %s path: not tested\n", simd_path_name(path));
    }
    return paths;
}

// Every step count up to 16, with bin counts from one bin to bins so narrow
// that the single-precision stage cannot place a group and passes them all.
// Each literal store is made once and compared with the fast store of every
// path.
TEST_P(whole_grid, equals_literal_offers)
{
    const model::arithmetic_tp arithmetic = GetParam();
    const std::vector<simd_path_tp> paths = supported_paths();
    for (int n_steps = 2; n_steps <= 16; ++n_steps)
        for (int n_bins : {1, 7, 1000, 300000}) {
            if (n_bins == 300000 && n_steps > 12)
                continue;  // the fallback is the same on every grid; its literal store is not cheap
            min_s_vps_tp literal(n_steps, n_bins, arithmetic);
            reference::offer_all_literally(literal, n_steps);
            for (simd_path_tp path : paths) {
                min_s_vps_tp fast(n_steps, n_bins, arithmetic);
                for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
                    scan_slice(fast, n_steps, i_a_0, path);
                ASSERT_TRUE(store_equality::stores_equal(literal, fast))
                    << n_steps << " steps, " << n_bins << " bins, " << simd_path_name(path) << ", "
                    << model::arithmetic_name(arithmetic) << " arithmetic";
            }
        }
}

// Bins spread over [0, vp_max] (--vp-max): the screen's scale (B - 1) / vp_max
// is then not a whole number and reaches bins as narrow as 12 000 over
// [0, 1] and narrower; vp_max below 1/12 leaves configurations beyond the
// last bin, which the store drops. Every path, both arithmetics.
TEST_P(whole_grid, bins_over_part_of_the_vp_range_equal_literal_offers)
{
    const model::arithmetic_tp arithmetic = GetParam();
    const std::vector<simd_path_tp> paths = supported_paths();
    for (int n_steps : {6, 11})
        for (int n_bins : {7, 1000, 12000})
            for (double vp_max : {0.0834, 0.05, 0.01}) {
                min_s_vps_tp literal(n_steps, n_bins, arithmetic, vp_max);
                reference::offer_all_literally(literal, n_steps);
                for (simd_path_tp path : paths) {
                    min_s_vps_tp fast(n_steps, n_bins, arithmetic, vp_max);
                    for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
                        scan_slice(fast, n_steps, i_a_0, path);
                    ASSERT_TRUE(store_equality::stores_equal(literal, fast))
                        << n_steps << " steps, " << n_bins << " bins over vp up to " << vp_max << ", "
                        << simd_path_name(path) << ", " << model::arithmetic_name(arithmetic) << " arithmetic";
                }
            }
}

// One slice after others: the fast slice must reproduce the literal one from
// a store that is already filled, where most groups are skipped by bounds.
TEST_P(whole_grid, slice_on_a_filled_store)
{
    const model::arithmetic_tp arithmetic = GetParam();
    for (simd_path_tp path : supported_paths())
        for (int n_steps : {9, 14})
            for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0) {
                min_s_vps_tp fast(n_steps, 1000, arithmetic), literal(n_steps, 1000, arithmetic);
                for (int other = n_steps - 1; other >= 0; --other)
                    if (other != i_a_0) {
                        scan_slice(fast, n_steps, other, path);
                        scan_slice(literal, n_steps, other, path);
                    }
                ASSERT_TRUE(store_equality::stores_equal(literal, fast));
                scan_slice(fast, n_steps, i_a_0, path);
                reference::offer_slice_literally(literal, n_steps, i_a_0);
                EXPECT_TRUE(store_equality::stores_equal(literal, fast))
                    << n_steps << " steps, slice " << i_a_0 << ", " << simd_path_name(path) << ", "
                    << model::arithmetic_name(arithmetic) << " arithmetic";
            }
}

// The two arithmetics do differ on these grids, so the comparison above
// tells them apart.
TEST(whole_grid_arithmetics, differ_on_a_small_grid)
{
    min_s_vps_tp compatible(16, 1000, model::arithmetic_tp::compatible);
    min_s_vps_tp accurate(16, 1000, model::arithmetic_tp::accurate);
    for (int i_a_0 = 0; i_a_0 < 16; ++i_a_0) {
        scan_slice(compatible, 16, i_a_0);
        scan_slice(accurate, 16, i_a_0);
    }
    EXPECT_FALSE(store_equality::stores_equal(compatible, accurate));
}

INSTANTIATE_TEST_SUITE_P(arithmetics, whole_grid,
                         ::testing::Values(model::arithmetic_tp::compatible, model::arithmetic_tp::accurate),
                         [](const ::testing::TestParamInfo<model::arithmetic_tp>& info) {
                             return std::string(model::arithmetic_name(info.param));
                         });

}  // namespace
