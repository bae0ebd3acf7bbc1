// Stand-in for the simulator core: outcomes of a measurement with operator
// M0 (outcome 0) on a system that is in state 1 with weight g.
#pragma once

#include "h2.h"

#include <random>

// P(outcome 0) = (1 - g) |M0(0,0)|^2 + g |M0(1,1)|^2.
double outcome_0_probability(const operator_tp& M0, double g);

// Draws one outcome, 0 or 1.
int draw_outcome(const operator_tp& M0, double g, std::mt19937_64& generator);
