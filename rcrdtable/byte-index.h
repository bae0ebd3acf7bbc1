// The byte index's path, chosen at run time from what the processor has.
#pragma once

#include "byte-classes.h"
#include "simd-path.h"

classify_words_tp classify_words_for(simd_path_tp path);

// The masks by class.
inline std::uint64_t points_of(const word_classes_tp& c) { return c.point_mb & ~c.other_mb; }
inline std::uint64_t signs_of(const word_classes_tp& c)
{
    return c.other_mb & ~(c.point_mb | c.mark_mb);
}
inline std::uint64_t aliens_of(const word_classes_tp& c) { return c.other_mb & c.point_mb; }
