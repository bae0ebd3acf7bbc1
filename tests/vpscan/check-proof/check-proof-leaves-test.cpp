// vpscan-check-proof on the second-order leaves, as the program reads them:
// a bin proven by the search (the fixed grid's bin 0 to 1e-8, convex leaves
// among its leaves) verifies; proofs made by hand, one convex or surface
// leaf on a box of the tree and every other leaf open with bound -inf,
// verify when the leaf holds and are refused, naming the leaf, when it is
// damaged: mu taken away, its point moved out of the box, its bound above
// the bin's least s, a surface leaf far from the surface.
#include "vpscan/certify/certify-rows.h"
#include "vpscan/certify/convexity.h"
#include "vpscan/certify/proof-file.h"
#include "vpscan/certify/surface.h"

#include "tests/support/run-program.h"
#include "tests/vpscan/fixed-grid-rows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

namespace {

using certify::interval_tp;

const std::string checker = run_program::quoted(CHECKER_PATH);

certify::bin_claim_tp claim_of(std::size_t k, double epsilon)
{
    const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), fixed_grid::n_bins, 1);
    return certify::claim_of(*fixed_grid::refined_rows()[k], range, epsilon);
}

// The proof of one bin as docs/proof-format.md writes it (every split with
// its point, which the format allows).
std::string proof_text(std::size_t k, const certify::bin_claim_tp& claim, const certify::certificate_tp& c,
                       const certify::bin_proof_tp& proof)
{
    std::string text = std::string("vpscan-proof 1\nreductions ") + certify::proof_reductions + "\ndomain";
    char line[400];
    for (const interval_tp& side : certify::whole_domain()) {
        std::snprintf(line, sizeof line, " %a %a", side.lo, side.hi);
        text += line;
    }
    std::snprintf(line, sizeof line, "\nbin %zu %La %La U %a EPS %a lambda %a outcome %s s_lower %a boxes %lld", k,
                  claim.vp_low, claim.vp_high, claim.s_upper, claim.epsilon, claim.lambda,
                  c.outcome == certify::outcome_tp::certified ? "certified" : "out-of-boxes", c.s_lower,
                  static_cast<long long>(c.boxes));
    text += line;
    if (proof.has_witness) {
        std::snprintf(line, sizeof line, " at %a %a %a %a", proof.witness[0], proof.witness[1], proof.witness[2],
                      proof.witness[3]);
        text += line;
    }
    text += "\n";
    for (const certify::proof_node_tp& n : proof.nodes) {
        using reason = certify::leaf_reason_tp;
        if (n.split)
            std::snprintf(line, sizeof line, "S %d %a\n", n.angle, n.at);
        else if (n.reason == reason::convex)
            std::snprintf(line, sizeof line, "C %a %a %a %a %a %a %a\n", n.lambda, n.mu, n.x0[0], n.x0[1], n.x0[2],
                          n.x0[3], n.bound);
        else if (n.reason == reason::bound || n.reason == reason::open)
            std::snprintf(line, sizeof line, "%c %a %a\n", n.reason == reason::bound ? 'B' : 'O', n.lambda, n.bound);
        else
            std::snprintf(line, sizeof line, "%s\n",
                          n.reason == reason::symmetry ? "D" : n.reason == reason::vp_outside ? "V" : "Z");
        text += line;
    }
    return text + "end " + std::to_string(k) + "\nend-of-proof 1\n";
}

run_program::result_tp check(std::size_t k, const certify::bin_claim_tp& claim, const certify::certificate_tp& c,
                             const certify::bin_proof_tp& proof)
{
    const std::string path = ::testing::TempDir() + "leaves-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << proof_text(k, claim, c, proof);
    const run_program::result_tp r = run_program::run(checker + " " + run_program::quoted(path));
    std::remove(path.c_str());
    return r;
}

TEST(checked_leaves, the_searchs_convex_leaves_verify)
{
    const certify::bin_claim_tp claim = claim_of(0, 1e-8);
    certify::budget_tp budget;
    budget.box_limit = 1000000;
    certify::bin_proof_tp proof;
    const certify::certificate_tp c = certify::certify_bin(claim, budget, &proof);
    ASSERT_EQ(c.outcome, certify::outcome_tp::certified);
    proof.has_witness = true;
    proof.witness = model::angles_of(fixed_grid::refined_rows()[0]->family, fixed_grid::refined_rows()[0]->c);
    std::size_t convex = 0, first = 0;
    for (std::size_t i = 0; i < proof.nodes.size(); ++i)
        if (!proof.nodes[i].split && proof.nodes[i].reason == certify::leaf_reason_tp::convex && convex++ == 0)
            first = i;
    ASSERT_GT(convex, 10u);
    const run_program::result_tp r = check(0, claim, c, proof);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("bin 0: verified s >= "), std::string::npos) << r.out;
    // Without its mu, G is the Lagrangian alone, not convex where the
    // frontier is concave (low vp).
    proof.nodes[first].mu = 0;
    const run_program::result_tp damaged = check(0, claim, c, proof);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.out.find("bin 0: not verified: the leaf at line"), std::string::npos) << damaged.out;
}

// The tree down to the box of side (pi/2) / 2^levels, each angle halved in
// turn, that holds p: that box gets the leaf, every other one is open with
// bound -inf (in preorder a first half's sibling comes after the first
// half's whole subtree; all of them alike). The box is left in `box`, the
// leaf's index in `at`.
certify::bin_proof_tp path_to(const certify::point_tp& p, int levels, const certify::proof_node_tp& leaf,
                              certify::box_tp& box, std::size_t& at)
{
    certify::proof_node_tp open;
    open.reason = certify::leaf_reason_tp::open;
    open.bound = -INFINITY;
    certify::bin_proof_tp proof;
    box = certify::whole_domain();
    std::size_t after = 0;
    for (int level = 0; level < 4 * levels; ++level) {
        certify::proof_node_tp split;
        split.split = true;
        split.angle = static_cast<std::uint8_t>(level % 4);
        split.at = box[split.angle].mid();
        proof.nodes.push_back(split);
        const bool first = p[split.angle] <= split.at;
        if (first)
            ++after;
        else
            proof.nodes.push_back(open);
        (first ? box[split.angle].hi : box[split.angle].lo) = split.at;
    }
    at = proof.nodes.size();
    proof.nodes.push_back(leaf);
    proof.nodes.insert(proof.nodes.end(), after, open);
    return proof;
}

const certify::certificate_tp open_bound{-INFINITY, certify::outcome_tp::out_of_boxes, 1};

// A convex leaf's damage, from the leaf, its box, the bin's U, its
// multiplier and G's value at the leaf's point (no slope over the box).
struct damage_tp {
    const char* what;
    std::function<void(certify::proof_node_tp&, const certify::box_tp&, double U, double lambda, double at_point)>
        damage;
    bool low_vp_only = false;
};

// A convex leaf on the box of the tree around a bin's refined point, with
// the search's G and its tangent bound at the box's centre; then damaged so
// that one step of the argument fails (each damage leaves the others
// holding, so that the checker must test that step itself).
TEST(checked_leaves, a_convex_leaf_made_by_hand)
{
    const damage_tp damages[] = {
        {"mu negative (G not below s* on the bin)", [](auto& n, auto&, double, double, double) { n.mu = -n.mu; }},
        // The Lagrangian with the point's multiplier: its tangent plane at
        // the refined point is flat, but it is not convex where the
        // frontier is concave (low vp); mu is what made G convex.
        {"mu taken away",
         [](auto& n, const auto& box, double U, double lambda, double) {
             n.mu = 0, n.lambda = lambda, n.bound = U - 1e-6;
             for (std::size_t j = 0; j < 4; ++j)
                 n.x0[j] = std::clamp(n.x0[j], box[j].lo, box[j].hi);
         },
         true},
        {"its point out of the box",
         [](auto& n, const auto& box, double U, double, double) {
             n.x0[0] = box[0].hi + box[0].width() / 2, n.bound = U - 1e-3;
         }},
        {"its bound G at its point, without the plane's slope over the box",
         [](auto& n, auto&, double, double, double at_point) { n.bound = at_point; }},
        {"its bound above the bin's least s", [](auto& n, auto&, double U, double, double) { n.bound = U + 1e-9; }},
    };
    for (const std::size_t k : {0, 40}) {
        const certify::bin_claim_tp claim = claim_of(k, 1e-12);
        const double v_lo = certify::next_down(static_cast<double>(claim.vp_low - 0x1p-50L));
        const double v_hi = certify::next_up(static_cast<double>(claim.vp_high + 0x1p-50L));
        const certify::point_tp x0 = certify::fundamental_image(*claim.point);
        const std::optional<certify::convexity_tp> G = certify::convexity_tp::for_bin(x0, claim.lambda, v_lo, v_hi);
        ASSERT_TRUE(G) << "bin " << k;
        certify::proof_node_tp leaf;
        leaf.reason = certify::leaf_reason_tp::convex;
        leaf.lambda = G->lambda();
        leaf.mu = G->mu();
        // The widest box of the tree that the search finds convex.
        certify::box_tp box;
        certify::bin_proof_tp proof;
        std::size_t at = 0;
        for (int levels = 7;; ++levels) {
            ASSERT_LT(levels, 20) << "bin " << k;
            proof = path_to(x0, levels, leaf, box, at);
            const certify::box_sin_cos_tp ranges{certify::sin_cos_range(box[0]), certify::sin_cos_range(box[1]),
                                                 certify::sin_cos_range(box[2]), certify::sin_cos_range(box[3])};
            if (G->convex_over(ranges, certify::enclose(box).vp))
                break;
        }
        certify::box_tp centre;
        for (std::size_t j = 0; j < 4; ++j) {
            proof.nodes[at].x0[j] = box[j].mid();
            centre[j] = interval_tp::point(box[j].mid());
        }
        proof.nodes[at].bound = G->tangent_bound(box, proof.nodes[at].x0);
        proof.has_witness = true;
        proof.witness = *claim.point;
        const run_program::result_tp r = check(k, claim, open_bound, proof);
        EXPECT_EQ(r.status, 0) << "bin " << k << ": " << r.out << r.err;
        for (const damage_tp& d : damages) {
            if (d.low_vp_only && k != 0)
                continue;
            certify::bin_proof_tp damaged = proof;
            d.damage(damaged.nodes[at], box, claim.s_upper, claim.lambda, G->tangent_bound(centre, proof.nodes[at].x0));
            const run_program::result_tp f = check(k, claim, open_bound, damaged);
            EXPECT_EQ(f.status, 1) << "bin " << k << ": " << d.what;
            EXPECT_NE(f.out.find("(a convex leaf: "), std::string::npos) << "bin " << k << ": " << d.what << ":\n" << f.out;
        }
    }
}

// A surface leaf on a box of the tree near theta_a = theta_b, phi_0 = phi_1
// in the bin holding 1/12, where the search's own test passes; the same
// leaf on a box away from the surface is refused.
TEST(checked_leaves, a_surface_leaf_made_by_hand)
{
    const certify::bin_claim_tp claim = claim_of(83, 1e-12);
    ASSERT_TRUE(claim.nonnegative);
    certify::proof_node_tp leaf;
    leaf.reason = certify::leaf_reason_tp::surface;
    certify::box_tp box;
    std::size_t at = 0;
    const certify::bin_proof_tp near = path_to({0.7, 0.7, 0.9, 0.9}, 9, leaf, box, at);
    ASSERT_TRUE(certify::nonnegative_across_surface(box));
    const run_program::result_tp r = check(83, claim, open_bound, near);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const run_program::result_tp far = check(83, claim, open_bound, path_to({0.3, 0.6, 0.5, 0.9}, 9, leaf, box, at));
    EXPECT_EQ(far.status, 1);
    EXPECT_NE(far.out.find("s >= 0 does not follow across the surface (a surface leaf)"), std::string::npos) << far.out;
}

}  // namespace
