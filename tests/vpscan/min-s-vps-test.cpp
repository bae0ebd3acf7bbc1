#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Redirects one standard stream into a string for the lifetime of the object.
class capture_tp {
public:
    explicit capture_tp(std::ostream& stream) : stream_mb{stream}, saved_mb{stream.rdbuf(text_mb.rdbuf())} {}
    ~capture_tp() { stream_mb.rdbuf(saved_mb); }
    std::string text() const { return text_mb.str(); }

private:
    std::ostream& stream_mb;
    std::ostringstream text_mb;
    std::streambuf* saved_mb;
};

struct bin_row_tp {
    int n_bins;
    double vp;
    int bin;  // -1: no bin
};

TEST(min_s_vps, bin_index_edges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const bin_row_tp rows[] = {
        {1000, 0.0, 0},
        {1000, 0.5, 500},
        {1000, 1.0, 999},
        // Each lies a hair below its edge; the exact extended product keeps it
        // in the lower bin, a product rounded to double would not.
        {1000, 0.5 / 999, 0},
        {1000, 1.5 / 999, 1},
        {1000, 1.0 / 12, 83},
        {1000, -1.4 / 999, 0},
        {1000, -1.5 / 999 - 1e-12, -1},
        {1000, 999.5 / 999, -1},
        {1000, nan, -1},
        {1000, inf, -1},
        {1000, -inf, -1},
        {1, 0.0, 0},
        {1, 0.7, 0},
        {1, -5e300, 0},
        {1, inf, -1},
        {7, 1.0 / 6, 1},
        {7, 0.25, 2},  // halfway between the centres 1/6 and 2/6 goes up
        {0, 0.0, -1},
        {0, 0.7, -1},
    };
    for (const bin_row_tp& row : rows) {
        const min_s_vps_tp store(2, row.n_bins);
        const std::optional<std::int32_t> k = store.bin_index(row.vp);
        EXPECT_EQ(k.value_or(-1), row.bin) << "B=" << row.n_bins << " vp=" << row.vp;
    }
}

TEST(min_s_vps, construction)
{
    const min_s_vps_tp store(17, 1000);
    EXPECT_EQ(store.n_steps_mb, 17);
    ASSERT_EQ(store.bins_mb.size(), 1000u);
    for (const auto& bin : store.bins_mb)
        EXPECT_EQ(bin, nullptr);
    EXPECT_THROW(min_s_vps_tp(100, -1), std::length_error);
    EXPECT_TRUE(min_s_vps_tp(100, 0).bins_mb.empty());
}

// Equal-index configurations all have vp = 1/12 (bin 83 of 1000).
TEST(min_s_vps, keeps_the_least_s_and_the_first_of_equals)
{
    min_s_vps_tp store(100, 1000);
    store.try_to_store(7, 7, 20, 80, 30, 60, 99);
    const s_vp_tp* first = store.bins_mb[83].get();
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->s_mb, 0);

    // The same configuration again: equal s, the first offered stays.
    store.try_to_store(7, 7, 20, 80, 30, 60, 99);
    EXPECT_EQ(store.bins_mb[83].get(), first);

    // A larger s is released.
    store.try_to_store(7, 7, 20, 80, 90, 10, 99);
    EXPECT_EQ(store.bins_mb[83].get(), first);

    // s = 0 exactly displaces it.
    store.try_to_store(0, 0, 0, 0, 0, 0, 99);
    ASSERT_NE(store.bins_mb[83].get(), nullptr);
    EXPECT_EQ(store.bins_mb[83]->s_mb, 0);
    EXPECT_EQ(store.bins_mb[83]->i_a_0_mb, 0);

    int occupied = 0;
    for (const auto& bin : store.bins_mb)
        occupied += bin != nullptr;
    EXPECT_EQ(occupied, 1);
}

// beta_0 = 2 lies outside the domain and gives sqrt(-2): s is NaN while vp
// stays 1/12. A NaN on either side never counts as greater or equal.
TEST(min_s_vps, a_nan_s_takes_the_bin_and_loses_it)
{
    min_s_vps_tp store(100, 1000);
    store.try_to_store(0, 0, 0, 0, 0, 0, 99);
    store.try_to_store(0, 0, 198, 0, 0, 0, 99);
    ASSERT_NE(store.bins_mb[83].get(), nullptr);
    EXPECT_TRUE(std::isnan(store.bins_mb[83]->s_mb));
    EXPECT_EQ(store.bins_mb[83]->i_beta_0_mb, 198);

    store.try_to_store(7, 7, 20, 80, 30, 60, 99);
    EXPECT_EQ(store.bins_mb[83]->i_a_0_mb, 7);
}

TEST(min_s_vps, offer_outside_every_bin_changes_nothing)
{
    min_s_vps_tp store(100, 0);
    store.try_to_store(0, 0, 0, 0, 0, 0, 99);
    EXPECT_TRUE(store.bins_mb.empty());

    // vp = 1/12 with two bins: x = 1/12 + 0.5 gives bin 0.
    min_s_vps_tp two(100, 2);
    two.try_to_store(0, 0, 0, 0, 0, 0, 99);
    EXPECT_NE(two.bins_mb[0], nullptr);
    EXPECT_EQ(two.bins_mb[1], nullptr);
}

struct progress_row_tp {
    int n_steps;
    const char* progress;
};

TEST(min_s_vps, sample_progress_text)
{
    const progress_row_tp rows[] = {
        {-3, "-3 steps:\n"},
        {0, "0 steps:\n"},
        {1, "1 steps:\n"},
        {2, "2 steps: 0 1\n"},
        {3, "3 steps: 0 1 2\n"},
        {12, "12 steps: 0 1 2 3 4 5 6 7 8 9 10 11\n"},
    };
    for (const progress_row_tp& row : rows) {
        min_s_vps_tp store(row.n_steps, 1000);
        std::string progress;
        {
            capture_tp err(std::cerr);
            store.sample();
            progress = err.text();
        }
        EXPECT_EQ(progress, row.progress);
        if (row.n_steps < 2) {
            for (const auto& bin : store.bins_mb)
                EXPECT_EQ(bin, nullptr) << row.n_steps;
        }
    }
}

std::string table_of(const min_s_vps_tp& store)
{
    capture_tp out(std::cout);
    store.output();
    return out.text();
}

const char header[] = "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1\n";

TEST(min_s_vps, output_of_an_empty_store_is_the_header)
{
    const min_s_vps_tp store(0, 1000);
    EXPECT_EQ(table_of(store), header);
}

TEST(min_s_vps, output_table_format)
{
    min_s_vps_tp store(100, 1000);
    store.try_to_store(0, 99, 0, 0, 0, 0, 99);       // vp = 0, s = 0.16666666666666669
    store.try_to_store(33, 66, 50, 50, 20, 20, 99);  // vp = 0.07368971495: bin 74
    store.try_to_store(0, 1, 10, 99, 0, 99, 99);     // s = 5.5753e-06: exponent notation

    const std::string expected =
        std::string(header)
        + "0\t0\t0.166667\t0\t1\t1\t0\t0\t0\t0\t0\n"
          "74\t0.0736897\t0.0342448\t0.333333\t0.942809\t0.666667\t0.745356\t0.505051\t0.505051"
          "\t0.20202\t0.20202\n"
          "83\t0.0833291\t5.57529e-06\t0\t0.999949\t0.010101\t1\t0.10101\t1\t0\t1\n";
    EXPECT_EQ(table_of(store), expected);
}

// N^3 (3N - 2) offers per value of i_a_0, 3N^5 - 2N^4 in all: 64 for N = 2.
TEST(min_s_vps, number_and_order_of_offers)
{
    for (long long N : {2, 3, 4, 7}) {
        long long all = 0;
        for (int i_a_0 = 0; i_a_0 < N; ++i_a_0) {
            long long slice = 0;
            reference::for_each_offer_of_slice(static_cast<int>(N), i_a_0, [&](auto...) { ++slice; });
            EXPECT_EQ(slice, N * N * N * (3 * N - 2)) << "N=" << N;
            all += slice;
        }
        EXPECT_EQ(all, 3 * N * N * N * N * N - 2 * N * N * N * N) << "N=" << N;
    }
    // N = 2, i_a_0 = 0: the equal-index block first (gamma_1 fastest), then
    // i_b_0 = 1 with the equal-gamma offer before the crossed one.
    std::vector<std::array<int, 7>> offers;
    reference::for_each_offer_of_slice(2, 0, [&](int a, int b, int z0, int z1, int w0, int w1, int n) {
        offers.push_back({a, b, z0, z1, w0, w1, n});
    });
    ASSERT_EQ(offers.size(), 32u);
    EXPECT_EQ(offers[0], (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(offers[1], (std::array<int, 7>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(offers[2], (std::array<int, 7>{0, 0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(offers[4], (std::array<int, 7>{0, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(offers[16], (std::array<int, 7>{0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(offers[17], (std::array<int, 7>{0, 1, 0, 0, 0, 1, 1}));
    EXPECT_EQ(offers[18], (std::array<int, 7>{0, 1, 0, 0, 1, 1, 1}));
    EXPECT_EQ(offers[19], (std::array<int, 7>{0, 1, 0, 0, 1, 0, 1}));
}

// The sampler leaves the store exactly as the literal offers would.
TEST(min_s_vps, sample_matches_literal_offers_on_small_grids)
{
    for (int n_steps : {2, 3, 4, 5})
        for (int n_bins : {1, 7, 1000}) {
            min_s_vps_tp sampled(n_steps, n_bins), literal(n_steps, n_bins);
            {
                capture_tp err(std::cerr);
                sampled.sample();
            }
            reference::offer_all_literally(literal, n_steps);
            EXPECT_TRUE(store_equality::stores_equal(literal, sampled))
                << "steps " << n_steps << ", bins " << n_bins;
        }
}

}  // namespace
