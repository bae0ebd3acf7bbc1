// The store's merge rule: grid order as the literal offers offers, and the
// merge of stores as a table of cases.
#include "vpscan/reference/literal-offers.h"
#include "vpscan/s-vp.h"
#include "vpscan/store/kept-records.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using store::merge_bin;
using store::offered_before;

// Every offer of a small grid, in the literal offers's order: each one is
// offered before the next and not after it.
TEST(offered_before, follows_the_literal_order)
{
    const int n_steps = 4;  // an even count: no offer repeats another
    std::vector<std::unique_ptr<s_vp_tp>> offers;
    for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
        reference::for_each_offer_of_slice(n_steps, i_a_0, [&](auto... indices) {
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
