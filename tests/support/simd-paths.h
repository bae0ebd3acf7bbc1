// The vector paths (vpscan's screen, rcrdtable's byte index) as a test
// parameter: every path runs on this machine where the processor has it, and
// is skipped, saying so, where not.
#pragma once

#include "common/simd-path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

inline const auto all_simd_paths =
    ::testing::Values(simd_path_tp::plain, simd_path_tp::avx2, simd_path_tp::avx512);

inline std::string simd_path_test_name(const ::testing::TestParamInfo<simd_path_tp>& info)
{
    return simd_path_name(info.param);
}

// The paths this processor has (the plain one always).
inline std::vector<simd_path_tp> supported_simd_paths()
{
    std::vector<simd_path_tp> paths;
    for (simd_path_tp path : all_simd_paths_list)
        if (simd_path_supported(path))
            paths.push_back(path);
    return paths;
}

// Skips a test of a path that this processor lacks, and says so: none fails
// for want of the instructions.
#define SKIP_UNLESS_SUPPORTED(path)                                                      \
    do {                                                                                 \
        if (!simd_path_supported(path))                                                  \
            GTEST_SKIP() << "this processor has no " << simd_path_name(path) << " path"; \
    } while (false)

// Test names and failure messages show the path's name.
inline void PrintTo(simd_path_tp path, std::ostream* out) { *out << simd_path_name(path); }
