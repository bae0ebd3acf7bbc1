// The byte index's path, chosen at run time from what the processor has.
#pragma once

#include "rcrdtable/read/index/byte-classes.h"
#include "common/simd-path.h"

classify_words_tp classify_words_for(simd_path_tp path);

// The classes that the masks hold together (see word_classes_tp), from a
// word's masks or from a window of them.
inline std::uint64_t points_of(std::uint64_t point, std::uint64_t other) { return point & ~other; }
inline std::uint64_t signs_of(std::uint64_t point, std::uint64_t mark, std::uint64_t other)
{
    return other & ~(point | mark);
}
inline std::uint64_t aliens_of(std::uint64_t point, std::uint64_t other) { return other & point; }
