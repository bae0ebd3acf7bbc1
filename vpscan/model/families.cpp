/*
 * Builds and recognises configurations whose two branches are tied by one of three sets of
 * relations. Building and exact recognition both form the branch-1 amplitudes with
 * complement_root, its argument kept extended, so the doubles can be compared with ==; changing
 * the rounding on one side alone would break the match. Recognition within a tolerance takes no
 * root and tests sums of squares instead.
 */
#include "vpscan/model/families.h"

#include <cmath>

namespace model {

namespace {
using ld = long double;

// A family member's branch-1 amplitudes come from its doubles, the root's
// argument kept extended (the grid's own rounding is for the grid's ratios).
constexpr auto extended = root_argument_tp::extended;

// g + h = 1 exactly, for g, h in [0, 1]: 1 - v is exact for v in [1/2, 1]
// (Sterbenz), so the larger one decides.
bool sum_is_one(double g, double h)
{
    // With g = 0.25 and h = 0.75, h decides and 1 - 0.75 == 0.25 holds. If both are below 0.5, 1 -
    // h exceeds 0.5 and cannot equal g.
    return g >= 0.5 ? 1 - g == h : 1 - h == g;
}
}  // namespace

const char* family_name(family_tp family)
{
    switch (family) {
    case family_tp::equal_index: return "equal-index";
    case family_tp::equal_gamma: return "equal-gamma";
    case family_tp::crossed: return "crossed";
    }
    return "?";
}


// a_0 and b_0 must lie in [0, 1]: above 1 the root's argument is negative and the branch-1
// amplitude becomes NaN.
configuration_tp member_of(family_tp family, double a_0, double b_0, double beta_0,
                           double beta_1, double gamma_0)
{
    configuration_tp c{};
    c.beta = {beta_0, beta_1};
    switch (family) {
    case family_tp::equal_index: {
        const double root = complement_root(a_0, extended);
        c.a = c.b = {a_0, root};
        c.gamma = {gamma_0, gamma_0};
        break;
    }
    case family_tp::equal_gamma:
        c.a = {a_0, complement_root(a_0, extended)};
        c.b = {b_0, complement_root(b_0, extended)};
        c.gamma = {gamma_0, gamma_0};
        break;
    case family_tp::crossed:
        c.a = {a_0, complement_root(b_0, extended)};
        c.b = {b_0, complement_root(a_0, extended)};
        c.gamma = {gamma_0, 1 - gamma_0};
        break;
    }
    return c;
}

bool is_member(family_tp family, const configuration_tp& c)
{
    switch (family) {
    case family_tp::equal_index:
        return c.a == c.b && c.a[1] == complement_root(c.a[0], extended);
    case family_tp::equal_gamma:
        return c.a[1] == complement_root(c.a[0], extended)
               && c.b[1] == complement_root(c.b[0], extended)
               && c.gamma[1] == c.gamma[0];
    case family_tp::crossed:
        return c.a[1] == complement_root(c.b[0], extended)
               && c.b[1] == complement_root(c.a[0], extended)
               && sum_is_one(c.gamma[0], c.gamma[1]);
    }
    return false;
}

std::optional<family_tp> near_family(const configuration_tp& c, double tolerance)
{
    const auto near = [tolerance](ld x, ld y) { return fabsl(x - y) <= tolerance; };
    // Amplitudes printed as 0.71 and 0.71 give 0.5041 + 0.5041 = 1.0082, which passes a tolerance
    // of 0.01 but not 0.005. A NaN fails the comparison.
    const auto normalised = [&](double x, double y) { return near(ld{x} * x + ld{y} * y, 1); };
    const bool own_pairs = normalised(c.a[0], c.a[1]) && normalised(c.b[0], c.b[1]);
    // Tested first, so equal amplitudes decide even when the gammas agree as well.
    if (own_pairs && near(c.a[0], c.b[0]) && near(c.a[1], c.b[1]))
        return family_tp::equal_index;
    if (own_pairs && near(c.gamma[0], c.gamma[1]))
        return family_tp::equal_gamma;
    if (normalised(c.a[1], c.b[0]) && normalised(c.b[1], c.a[0]) && near(ld{c.gamma[0]} + c.gamma[1], 1))
        return family_tp::crossed;
    return std::nullopt;
}

}  // namespace model
