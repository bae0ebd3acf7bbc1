// The screen's vector path: the widest the processor has, unless the
// environment variable VPSCAN_SIMD_PATH names one (plain, avx2 or avx512),
// so that a user or an auditor can run and compare every path.
#pragma once

#include "common/simd-path.h"

#include <optional>
#include <string>

namespace scan {

// The path the scan takes by default; read from the environment once.
simd_path_tp chosen_simd_path();

// What is wrong with VPSCAN_SIMD_PATH ("VPSCAN_SIMD_PATH=sse9 names no
// path (plain, avx2, avx512)", "... this processor has no avx512 path"),
// or nothing when it is unset or good. chosen_simd_path() takes the widest
// path where it is not good.
std::optional<std::string> simd_path_choice_error();

}  // namespace scan
