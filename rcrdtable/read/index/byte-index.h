// The byte index's path, chosen at run time from what the processor has.
#pragma once

#include "rcrdtable/read/index/byte-classes.h"
#include "common/simd-path.h"

classify_words_tp classify_words_for(simd_path_tp path);
