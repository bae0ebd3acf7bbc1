// Which arithmetic evaluates a configuration's figures, and their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// compatible: the record's own rounding steps (s_vp_tp), which reproduce the
//   fixed 100-step table and stored tables bit for bit but lose up to
//   ~2 n^6 2^-53 in P_m near equal amplitudes (n = i_max);
// accurate: the same formulas evaluated so that P_m, s and vp lie within
//   2^-52 of their exact values at the record's stored doubles, on any grid
//   (vpscan/model/accurate.h).
namespace model {

enum class arithmetic_tp { compatible, accurate };

inline const char* arithmetic_name(arithmetic_tp arithmetic)
{
    return arithmetic == arithmetic_tp::accurate ? "accurate" : "compatible";
}

// The arithmetic of a name: "compatible" or its earlier name "specified"
// (which command lines and checkpoints may still give), or "accurate".
std::optional<arithmetic_tp> arithmetic_named(std::string_view name);

// About how far the compatible arithmetic's s and vp can lie from the exact
// figures on a grid of n_steps: the rounding of x / y before the logarithm
// of the general rule, multiplied by 2 x^4 y^4 / |d|^3, the largest over the
// grid's closest amplitudes (branch 1 near i_a_0 = i_b_0 = 0, where that
// factor grows as i_max^6). Where the factor is small, the extended roundings
// elsewhere (below 1e-10 up to 20 steps) may be larger.
double compatible_error_estimate(std::int32_t n_steps);

}  // namespace model
