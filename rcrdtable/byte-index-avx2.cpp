// The index 32 bytes at a time; compiled with -mavx2 and called only where
// the processor has it.
#include "byte-index.h"

#include <immintrin.h>

namespace {

struct half_masks_tp {
    std::uint32_t white, point, known;  // bit i: byte i of 32; known = digit, point or white
};

// The same classes as the plain path, by the same unsigned comparisons.
half_masks_tp classify_half(const char* p)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i from_tab = _mm256_sub_epi8(bytes, _mm256_set1_epi8('\t'));
    const __m256i white = _mm256_or_si256(
        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_tab, _mm256_set1_epi8(4)), from_tab));
    const __m256i from_zero = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    const __m256i digit =
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, _mm256_set1_epi8(9)), from_zero);
    const __m256i point = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('.'));
    const __m256i known = _mm256_or_si256(_mm256_or_si256(white, digit), point);
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(white)),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(point)),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(known))};
}

}  // namespace

void classify_words_avx2(const char* data, std::size_t n_words, word_classes_tp* classes)
{
    for (std::size_t w = 0; w < n_words; ++w, data += index_word_size) {
        const half_masks_tp low = classify_half(data), high = classify_half(data + 32);
        classes[w] = {low.white | std::uint64_t{high.white} << 32,
                      low.point | std::uint64_t{high.point} << 32,
                      ~(low.known | std::uint64_t{high.known} << 32)};
    }
}
