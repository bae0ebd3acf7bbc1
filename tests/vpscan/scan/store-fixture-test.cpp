// The whole 100-step, 1000-bin store against the fixture that the literal
// offering loop made (tests/tools/remake-store-fixture.sh): every kept
// record, every integer and every bit of every double, on every vector path.
#include "vpscan/scan/fast-scan.h"
#include "vpscan/min-s-vps.h"
#include "tests/support/simd-paths.h"
#include "tests/vpscan/store-equality.h"
#include "tests/vpscan/store-fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace scan;

const store_fixture::fixture_tp& fixture()
{
    static const store_fixture::fixture_tp f = store_fixture::read_file(STORE_FIXTURE_PATH);
    return f;
}

TEST(store_fixture, describes_the_real_grid)
{
    const store_fixture::fixture_tp& f = fixture();
    EXPECT_EQ(f.n_steps, 100);
    EXPECT_EQ(f.n_bins, 1000);
    // vp runs from 0 to 1/12, and every bin on the way is reached.
    ASSERT_EQ(f.entries.size(), 84u);
    for (std::size_t i = 0; i < f.entries.size(); ++i)
        EXPECT_EQ(f.entries[i].k, static_cast<std::int32_t>(i));
    // Each record rebuilds from its seven integers to the same bits, in its bin.
    EXPECT_NO_THROW(store_fixture::rebuild(f));
}

class store_fixture_path : public ::testing::TestWithParam<simd_path_tp> {};

TEST_P(store_fixture_path, sample_keeps_the_fixture_records)
{
    const simd_path_tp path = GetParam();
    SKIP_UNLESS_SUPPORTED(path);
    const std::unique_ptr<min_s_vps_tp> expected = store_fixture::rebuild(fixture());
    min_s_vps_tp store(100, 1000);
    for (int i_a_0 = 0; i_a_0 < 100; ++i_a_0)
        scan_slice(store, 100, i_a_0, path);
    EXPECT_TRUE(store_equality::stores_equal(*expected, store)) << simd_path_name(path);
}

INSTANTIATE_TEST_SUITE_P(paths, store_fixture_path, all_simd_paths, simd_path_test_name);

// The format round trip, and the merge that joins the parts of the slices in
// order: of equal s the earlier part's record stays.
TEST(store_fixture, merge_keeps_the_first_of_equal_s)
{
    const auto entry = [](std::int32_t k, std::int32_t i_b_0, double s) {
        return store_fixture::entry_tp{k, {0, i_b_0, 0, 0, 0, 0, 9}, {s, 0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    };
    const store_fixture::fixture_tp first{10, 5, {entry(1, 1, 0.5), entry(3, 1, 0.25)}};
    const store_fixture::fixture_tp second{10, 5, {entry(1, 2, 0.5), entry(3, 2, 0.125), entry(4, 2, 1)}};
    const store_fixture::fixture_tp merged = store_fixture::merge({first, second});
    ASSERT_EQ(merged.entries.size(), 3u);
    EXPECT_EQ(merged.entries[0].indices[1], 1);  // equal s: the first stays
    EXPECT_EQ(merged.entries[1].indices[1], 2);  // less s: the later one takes it
    EXPECT_EQ(merged.entries[2].k, 4);

    std::stringstream text;
    store_fixture::write(text, merged);
    const store_fixture::fixture_tp back = store_fixture::read(text);
    ASSERT_EQ(back.entries.size(), merged.entries.size());
    for (std::size_t i = 0; i < back.entries.size(); ++i) {
        EXPECT_EQ(back.entries[i].indices, merged.entries[i].indices);
        for (std::size_t n = 0; n < 12; ++n)
            EXPECT_TRUE(store_fixture::same_bits(back.entries[i].figures[n],
                                                 merged.entries[i].figures[n]));
    }
}

TEST(store_fixture, a_malformed_line_is_named)
{
    std::istringstream text("# store n_steps 10 n_bins 5\n1 0 1 0 0 0 0 9 0x1p-1\n");
    try {
        store_fixture::read(text);
        FAIL() << "a short line was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
}

}  // namespace
