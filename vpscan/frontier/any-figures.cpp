/*
 * Turns a configuration, two branches of four numbers each, into its figures, and builds or
 * recognises the members of three families of such configurations. The figures are worked out per
 * branch in long double and only then combined into s and vp. Building a member and testing
 * membership take the second-branch amplitudes from the same extended complement root, so those
 * amplitudes can be compared with ==. The looser recognition works from sums of squares and a
 * tolerance instead.
 */
#include "vpscan/frontier/any-figures.h"

#include "vpscan/accurate-figures.h"
#include "vpscan/s-vp.h"

#include <cmath>

namespace frontier {

namespace {
using ld = long double;

bool unit(double v) { return v >= 0 && v <= 1; }  // false for NaN

// A family member's branch-1 amplitudes come from its doubles, the root's
// argument kept extended (the grid's own rounding is for the grid's ratios).
constexpr auto extended = branch::root_argument_tp::extended;

// g + h = 1 exactly, for g, h in [0, 1]: 1 - v is exact for v in [1/2, 1]
// (Sterbenz), so the larger one decides.
bool sum_is_one(double g, double h)
{
    return g >= 0.5 ? 1 - g == h : 1 - h == g;
}

// The comparisons are exact: amplitudes that differ in the last bit count as unequal, while -0
// counts as zero.
branch::P_rule_tp rule_of(double x, double y)
{
    return branch::P_rule(x == y, x == 0, y == 0);
}
}  // namespace

// Checks only the range of each number; whether the amplitudes are normalised is not looked at.
bool in_domain(const configuration_tp& c)
{
    for (int m = 0; m < 2; ++m)
        if (!unit(c.a[m]) || !unit(c.b[m]) || !unit(c.beta[m]) || !unit(c.gamma[m]))
            return false;
    return true;
}

figures_tp figures_of(const configuration_tp& c)
{
    figures_tp f{};
    ld P[2], Q[2], share[2];
    for (int m = 0; m < 2; ++m) {
        const double x = c.a[m], y = c.b[m], z = c.beta[m], w = c.gamma[m];
        P[m] = accurate::P(rule_of(x, y), x, y, z);
        // The rounded copy is for the caller alone; the share and s below go on from the unrounded
        // P[m].
        f.P[m] = static_cast<double>(P[m]);
        Q[m] = branch::Q(x, y, z, w, accurate::root_u_1mu(z), accurate::root_u_1mu(w));
        // T_m would be 0 / 0 where both amplitudes vanish (P_m is 0 there).
        const bool T_left_out = x == 0 && y == 0;
        share[m] = accurate::vp_share(P[m], T_left_out ? 0.0L : branch::minus_T(x, y, z), T_left_out);
    }
    f.s = accurate::s_from(P[0], Q[0], P[1], Q[1]);
    f.vp = accurate::vp_from(share[0], share[1]);
    return f;
}

const char* family_name(family_tp family)
{
    switch (family) {
    case family_tp::equal_index: return "equal-index";
    case family_tp::equal_gamma: return "equal-gamma";
    case family_tp::crossed: return "crossed";
    }
    return "?";
}


configuration_tp member_of(family_tp family, double a_0, double b_0, double beta_0,
                           double beta_1, double gamma_0)
{
    configuration_tp c{};
    c.beta = {beta_0, beta_1};
    switch (family) {
    case family_tp::equal_index: {
        // b_0 plays no part in this family, since b is a copy of a.
        const double root = branch::complement_root(a_0, extended);
        c.a = c.b = {a_0, root};
        c.gamma = {gamma_0, gamma_0};
        break;
    }
    case family_tp::equal_gamma:
        c.a = {a_0, branch::complement_root(a_0, extended)};
        c.b = {b_0, branch::complement_root(b_0, extended)};
        c.gamma = {gamma_0, gamma_0};
        break;
    case family_tp::crossed:
        // The roots swap sides: a_1 completes b_0 and b_1 completes a_0. With a_0 = 0.6 and b_0 =
        // 0.8, a_1 is about 0.6 and b_1 about 0.8.
        c.a = {a_0, branch::complement_root(b_0, extended)};
        c.b = {b_0, branch::complement_root(a_0, extended)};
        c.gamma = {gamma_0, 1 - gamma_0};
        break;
    }
    return c;
}

bool is_member(family_tp family, const configuration_tp& c)
{
    switch (family) {
    case family_tp::equal_index:
        // The gammas are left free here, although member_of sets them equal.
        return c.a == c.b && c.a[1] == branch::complement_root(c.a[0], extended);
    case family_tp::equal_gamma:
        return c.a[1] == branch::complement_root(c.a[0], extended)
               && c.b[1] == branch::complement_root(c.b[0], extended)
               && c.gamma[1] == c.gamma[0];
    case family_tp::crossed:
        return c.a[1] == branch::complement_root(c.b[0], extended)
               && c.b[1] == branch::complement_root(c.a[0], extended)
               && sum_is_one(c.gamma[0], c.gamma[1]);
    }
    return false;
}

std::optional<family_tp> near_family(const configuration_tp& c, double tolerance)
{
    // The bound is inclusive, and a NaN compares false, so it matches no family.
    const auto near = [tolerance](ld x, ld y) { return fabsl(x - y) <= tolerance; };
    const auto normalised = [&](double x, double y) { return near(ld{x} * x + ld{y} * y, 1); };
    const bool own_pairs = normalised(c.a[0], c.a[1]) && normalised(c.b[0], c.b[1]);
    // The order matters: a configuration with equal amplitudes and equal gammas fits both this
    // test and the next, and is reported as equal-index.
    if (own_pairs && near(c.a[0], c.b[0]) && near(c.a[1], c.b[1]))
        return family_tp::equal_index;
    if (own_pairs && near(c.gamma[0], c.gamma[1]))
        return family_tp::equal_gamma;
    if (normalised(c.a[1], c.b[0]) && normalised(c.b[1], c.a[0]) && near(ld{c.gamma[0]} + c.gamma[1], 1))
        return family_tp::crossed;
    return std::nullopt;
}

}  // namespace frontier
