// A configuration's eight doubles and its figures in the accurate
// arithmetic: the one routine behind the accurate records of the scan,
// --evaluate and the refinement.
#pragma once

#include "vpscan/model/branch-terms.h"

#include <array>

namespace model {

// A quantity of each branch: an amplitude, a parameter, a branch term.
using pair_tp = std::array<double, 2>;  // indexed by the branch number m

// The eight doubles of a configuration, in the table's column order.
struct configuration_tp {
    pair_tp a, b, beta, gamma;
};

struct figures_tp {
    pair_tp P;
    double s, vp;
};

// How each branch is evaluated: the rule of its term, and whether T_m is
// left out (where both amplitudes vanish T_m would be 0 / 0; P_m is 0 there).
struct branch_cases_tp {
    std::array<P_rule_tp, 2> rule;
    std::array<bool, 2> T_left_out;
};

// P_m, s and vp in the accurate arithmetic (vpscan/model/accurate.h), each
// within 2^-52 of its exact value at these doubles: the error argument of
// accurate.cpp holds for any doubles of the domain, as it uses only that the
// inputs are exact and lie in [0, 1].
figures_tp figures(const configuration_tp& c, const branch_cases_tp& cases);

// Every amplitude and parameter in [0, 1] (no NaN): the domain of the
// figures. Outside it Q takes square roots of negative numbers.
bool in_domain(const configuration_tp& c);

// The figures with the cases decided on the doubles themselves: P_m by the
// first rule that holds of a_m = b_m, a_m = 0, b_m = 0, else the general
// rule; T_m left out where a_m = b_m = 0.
figures_tp figures_of(const configuration_tp& c);

}  // namespace model
