/*
 * Evaluates a configuration's P, s and vp through the accurate arithmetic, branch by branch.
 * figures takes the choice of rules from its caller, while figures_of derives it from exact
 * comparisons of the doubles and passes it on. Neither checks ranges; in_domain is a separate
 * test, false for NaN.
 */
#include "vpscan/model/figures.h"

#include "vpscan/model/accurate.h"

namespace model {

namespace {
using ld = long double;

bool unit(double v) { return v >= 0 && v <= 1; }  // false for NaN
}  // namespace

figures_tp figures(const configuration_tp& c, const branch_cases_tp& cases)
{
    figures_tp f{};
    ld P[2], Q[2], share[2];
    for (int m = 0; m < 2; ++m) {
        const double x = c.a[m], y = c.b[m], z = c.beta[m], w = c.gamma[m];
        // P[m] stays extended for s and vp; only the copy in f.P is rounded.
        P[m] = accurate::P(cases.rule[m], x, y, z);
        f.P[m] = static_cast<double>(P[m]);
        Q[m] = model::Q(x, y, z, w, accurate::root_u_1mu(z), accurate::root_u_1mu(w));
        const bool T_left_out = cases.T_left_out[m];
        share[m] = accurate::vp_share(P[m], T_left_out ? 0.0L : minus_T(x, y, z), T_left_out);
    }
    f.s = accurate::s_from(P[0], Q[0], P[1], Q[1]);
    f.vp = accurate::vp_from(share[0], share[1]);
    return f;
}

bool in_domain(const configuration_tp& c)
{
    for (int m = 0; m < 2; ++m)
        if (!unit(c.a[m]) || !unit(c.b[m]) || !unit(c.beta[m]) || !unit(c.gamma[m]))
            return false;
    return true;
}

figures_tp figures_of(const configuration_tp& c)
{
    branch_cases_tp cases{};
    for (std::size_t m = 0; m < 2; ++m) {
        const double x = c.a[m], y = c.b[m];
        cases.rule[m] = P_rule(x == y, x == 0, y == 0);
        // At x = y = 0 minus_T would divide 0 by 0, so T is left out; P_rule tests equality first
        // and picks equal there.
        cases.T_left_out[m] = x == 0 && y == 0;
    }
    return figures(c, cases);
}

}  // namespace model
