// The screen's vector paths as a test parameter: every path runs on this
// machine where the processor has it, and is skipped, saying so, where not.
#pragma once

#include "bin-screen.h"
#include "skip-unless-supported.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline const auto all_simd_paths =
    ::testing::Values(simd_path_tp::plain, simd_path_tp::avx2, simd_path_tp::avx512);

inline std::string simd_path_test_name(const ::testing::TestParamInfo<simd_path_tp>& info)
{
    return simd_path_name(info.param);
}

#define SKIP_UNLESS_SUPPORTED(path) \
    SKIP_UNLESS_PATH_SUPPORTED(path, simd_path_supported, simd_path_name)

// Test names and failure messages show the path's name.
inline void PrintTo(simd_path_tp path, std::ostream* out) { *out << simd_path_name(path); }
