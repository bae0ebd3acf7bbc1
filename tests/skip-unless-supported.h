// Skips a test of a vector path that this processor lacks, and says so:
// every path runs where it can, none fails for want of the instructions.
#pragma once

#include <gtest/gtest.h>

#define SKIP_UNLESS_PATH_SUPPORTED(path, is_supported, name_of)                   \
    do {                                                                         \
        if (!is_supported(path))                                                 \
            GTEST_SKIP() << "this processor has no " << name_of(path) << " path"; \
    } while (false)
