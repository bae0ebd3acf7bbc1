// The proof certify_bin records: a tree whose leaves partition the domain,
// whose dropped leaves hold the bounds the certificate rests on, and whose
// recording changes nothing of the certificate.
#include "vpscan/certify/certify-rows.h"
#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/proof-file.h"
#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t n_bins = 1000;
constexpr double epsilon = 1e-3;

const frontier::row_tp& refined_row(std::size_t k)
{
    static const std::vector<std::optional<frontier::row_tp>> rows = [] {
        min_s_vps_tp store(100, static_cast<std::int32_t>(n_bins), model::arithmetic_tp::accurate);
        for (std::int32_t i = 0; i < 100; ++i)
            store.sample_slice(i);
        return frontier::refine(frontier::rows_of(store), 2);
    }();
    return *rows.at(k);
}

certify::bin_claim_tp claim_of(std::size_t k)
{
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), n_bins, 1);
    return certify::claim_of(refined_row(k), range, epsilon);
}

certify::budget_tp budget_of(double seconds)
{
    certify::budget_tp budget;
    budget.deadline = std::chrono::steady_clock::now()
                      + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(seconds));
    return budget;
}

// Walks the preorder tree: every split strictly inside its box, and the
// leaves' volumes (by reason) and least bound.
struct walk_tp {
    std::size_t next = 0;
    bool well_formed = true;
    double volume[5] = {};
    double least_bound = INFINITY;
    std::size_t leaves = 0;
};

void walk(const certify::bin_proof_tp& proof, certify::box_tp box, walk_tp& w)
{
    if (w.next >= proof.nodes.size()) {
        w.well_formed = false;
        return;
    }
    const certify::proof_node_tp& n = proof.nodes[w.next++];
    if (n.split) {
        const certify::interval_tp side = box[n.angle];
        if (!(side.lo < n.at && n.at < side.hi))
            w.well_formed = false;
        box[n.angle].hi = n.at;
        walk(proof, box, w);
        box[n.angle] = {n.at, side.hi};
        walk(proof, box, w);
        return;
    }
    double v = 1;
    for (const certify::interval_tp& side : box)
        v *= side.hi - side.lo;
    w.volume[static_cast<int>(n.reason)] += v;
    ++w.leaves;
    if (n.reason == certify::leaf_reason_tp::bound || n.reason == certify::leaf_reason_tp::open
        || n.reason == certify::leaf_reason_tp::convex)
        w.least_bound = std::fmin(w.least_bound, n.bound);
    if (n.reason == certify::leaf_reason_tp::convex) {
        for (std::size_t j = 0; j < 4; ++j)
            w.well_formed = w.well_formed && box[j].lo <= n.x0[j] && n.x0[j] <= box[j].hi;
        w.well_formed = w.well_formed && n.lambda >= 0 && n.mu >= 0;
    }
}

// The tree walked whole: well formed, no node after its end, and its leaves'
// volumes adding up to the domain's.
walk_tp walked(const certify::bin_proof_tp& proof)
{
    walk_tp w;
    walk(proof, certify::whole_domain(), w);
    EXPECT_TRUE(w.well_formed);
    EXPECT_EQ(w.next, proof.nodes.size()) << "nodes after the tree's end";
    double total = 0;
    for (const double v : w.volume)
        total += v;
    const double side = certify::whole_domain()[0].hi;
    EXPECT_NEAR(total, side * side * side * side, 1e-12);
    return w;
}

TEST(recorded_proof, partitions_the_domain_and_holds_the_certificate)
{
    for (const std::size_t k : {0, 40}) {
        certify::bin_proof_tp proof;
        const certify::certificate_tp plain = certify::certify_bin(claim_of(k), budget_of(60));
        const certify::certificate_tp c = certify::certify_bin(claim_of(k), budget_of(60), &proof);
        ASSERT_EQ(c.outcome, certify::outcome_tp::certified) << "bin " << k;
        EXPECT_EQ(c.s_lower, plain.s_lower);
        EXPECT_EQ(c.boxes, plain.boxes);
        const walk_tp w = walked(proof);
        // Every box evaluated is a node; the root and each split's halves.
        EXPECT_EQ(static_cast<std::int64_t>(proof.nodes.size()), c.boxes);
        EXPECT_EQ(w.volume[static_cast<int>(certify::leaf_reason_tp::open)], 0);
        EXPECT_GT(w.volume[static_cast<int>(certify::leaf_reason_tp::symmetry)], 0);
        // The least dropped bound is the certificate's, never capped at U.
        EXPECT_EQ(w.least_bound, c.s_lower);
        EXPECT_LE(c.s_lower, claim_of(k).s_upper);
        EXPECT_GE(w.least_bound, claim_of(k).s_upper - epsilon);
    }
}

// Cut short, the boxes not settled are open leaves, and the tree still
// partitions the domain.
TEST(recorded_proof, out_of_time_leaves_open_boxes)
{
    certify::bin_proof_tp proof;
    const certify::certificate_tp c = certify::certify_bin(claim_of(83), budget_of(0.05), &proof);
    ASSERT_EQ(c.outcome, certify::outcome_tp::out_of_time);
    const walk_tp w = walked(proof);
    EXPECT_GT(w.volume[static_cast<int>(certify::leaf_reason_tp::open)], 0);
    EXPECT_EQ(w.least_bound, c.s_lower);
}

// Out of boxes, the ladder's finished stage stands in place of the walk's
// open halves: the tree still partitions the domain, has no open leaf, and
// its least bound is the certificate's, the stage's gap below U at most.
// Bin 0 to 1e-3 with the boxes its walk needs: its share, four fifths of
// them, cuts the walk, and the rest finishes the stage to 1e-2.
TEST(recorded_proof, out_of_boxes_holds_the_ladders_stage)
{
    const std::size_t k = 0;
    certify::budget_tp unlimited;
    const std::int64_t needed = certify::certify_bin(claim_of(k), unlimited).boxes;
    certify::budget_tp budget;
    budget.box_limit = needed;
    certify::bin_proof_tp proof;
    const certify::certificate_tp plain = certify::certify_bin(claim_of(k), budget);
    const certify::certificate_tp c = certify::certify_bin(claim_of(k), budget, &proof);
    ASSERT_EQ(c.outcome, certify::outcome_tp::out_of_boxes);
    EXPECT_EQ(c.s_lower, plain.s_lower);
    EXPECT_EQ(c.boxes, plain.boxes);
    const walk_tp w = walked(proof);
    EXPECT_EQ(w.volume[static_cast<int>(certify::leaf_reason_tp::open)], 0);
    EXPECT_EQ(w.least_bound, c.s_lower);
    EXPECT_GE(c.s_lower, claim_of(k).s_upper - 1e-2);
}

// Whether x has at most `bits` significant bits.
bool short_significand(double x, int bits)
{
    int exponent = 0;
    const double scaled = std::ldexp(std::frexp(x, &exponent), bits);
    return scaled == std::floor(scaled);
}

// What keeps the file small: the boxes' own multipliers are short (the
// bin's own two, the claim's and the chord's, may be long: they repeat),
// and every bound as written is the bin's s_lower. A search that records
// its multipliers or bounds to the last bit writes several times the bytes.
TEST(recorded_proof, writes_short_multipliers_and_one_bound)
{
    const std::size_t k = 40;
    certify::bin_proof_tp proof;
    const certify::certificate_tp c = certify::certify_bin(claim_of(k), budget_of(60), &proof);
    ASSERT_EQ(c.outcome, certify::outcome_tp::certified);
    std::set<double> long_multipliers, short_multipliers;
    for (const certify::proof_node_tp& n : proof.nodes)
        if (!n.split && n.reason == certify::leaf_reason_tp::bound)
            (short_significand(n.lambda, 8) ? short_multipliers : long_multipliers).insert(n.lambda);
    EXPECT_LE(long_multipliers.size(), 2u);
    EXPECT_GT(short_multipliers.size(), 10u);  // the boxes' own are there
    char s_lower[64];
    std::snprintf(s_lower, sizeof s_lower, "%a", c.s_lower);
    std::istringstream record(certify::proof_record(k, claim_of(k), c, proof));
    std::size_t bounds = 0;
    for (std::string line; std::getline(record, line);)
        if (line.rfind("B ", 0) == 0 || line.rfind("C ", 0) == 0 || line.rfind("O ", 0) == 0) {
            ++bounds;
            ASSERT_EQ(line.substr(line.rfind(' ') + 1), s_lower) << line;
        }
    EXPECT_GT(bounds, 0u);
}

}  // namespace
