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

// Skips a test of a path that this processor lacks, and says so: none fails
// for want of the instructions.
#define SKIP_UNLESS_SUPPORTED(path)                                                      \
    do {                                                                                 \
        if (!simd_path_supported(path))                                                  \
            GTEST_SKIP() << "this processor has no " << simd_path_name(path) << " path"; \
    } while (false)

// Test names and failure messages show the path's name.
inline void PrintTo(simd_path_tp path, std::ostream* out) { *out << simd_path_name(path); }
