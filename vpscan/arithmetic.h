// Which arithmetic evaluates a configuration's figures.
#pragma once

// specified: the record's own rounding steps (s_vp_tp), which reproduce the
//   fixed 100-step table bit for bit but lose up to ~2 n^6 2^-53 in P_m near
//   equal amplitudes (n = i_max);
// accurate: the same formulas evaluated so that P_m, s and vp lie within
//   2^-52 of their exact values at the record's stored doubles, on any grid
//   (accurate-figures.h).
enum class arithmetic_tp { specified, accurate };

inline const char* arithmetic_name(arithmetic_tp arithmetic)
{
    return arithmetic == arithmetic_tp::accurate ? "accurate" : "specified";
}
