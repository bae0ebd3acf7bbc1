// The three families of configurations that the grid's case table makes,
// for configurations of any doubles, not only of the grid's.
#pragma once

#include "vpscan/model/figures.h"

#include <optional>

namespace model {

// The three families of the grid. A configuration of the grid belongs to
//   equal-index: a_0 = b_0, a_1 = b_1 = sqrt(1 - a_0^2), any gamma_1;
//   equal-gamma: a_1 = sqrt(1 - a_0^2), b_1 = sqrt(1 - b_0^2), gamma_1 = gamma_0;
//   crossed:     a_1 = sqrt(1 - b_0^2), b_1 = sqrt(1 - a_0^2), gamma_1 = 1 - gamma_0.
enum class family_tp { equal_index, equal_gamma, crossed };
const char* family_name(family_tp family);

// The configuration of a family with branch-0 amplitudes a_0, b_0, betas and
// gamma_0 (equal-index: b_0 is taken as a_0, gamma_1 as gamma_0).
configuration_tp member_of(family_tp family, double a_0, double b_0, double beta_0,
                           double beta_1, double gamma_0);

// True when the doubles satisfy the family's relations as member_of forms
// them: the branch-1 amplitudes are complement_root of the branch-0 ones in
// the family's pairing, and gamma_1 = gamma_0 (equal-gamma) or gamma_0 +
// gamma_1 = 1 exactly (crossed).
bool is_member(family_tp family, const configuration_tp& c);

// The first family (in the order above) whose relations the doubles satisfy
// within `tolerance`, or nothing: |a_m - b_m| (equal-index), the
// normalisations |a_0^2 + a_1^2 - 1| and |b_0^2 + b_1^2 - 1| (equal-index,
// equal-gamma) or |a_1^2 + b_0^2 - 1| and |b_1^2 + a_0^2 - 1| (crossed), and
// |gamma_1 - gamma_0| (equal-gamma) or |gamma_0 + gamma_1 - 1| (crossed),
// each at most `tolerance`, worked out in extended precision. Printed
// tables, whose numbers are rounded to their digits, satisfy them so.
std::optional<family_tp> near_family(const configuration_tp& c, double tolerance);

}  // namespace model
