// The index 32 bytes at a time; compiled with -mavx2 and called only where
// the processor has it.
#include "byte-index.h"

#include <algorithm>
#include <immintrin.h>

namespace {

struct half_masks_tp {
    std::uint32_t white, point, known;  // bit i: byte i of 32; known = digit, point or white
};

// The same classes as the plain path, by the same unsigned comparisons.
half_masks_tp classify_half(const char* p, __m256i& line_feeds)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // A match compares to 0xFF, which is -1 as a byte, so subtracting it adds one to that byte's
    // counter.
    line_feeds = _mm256_sub_epi8(line_feeds, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
    // The subtraction wraps modulo 256: '\r' (13) gives 4 and passes, while 8 gives 255 and fails,
    // so one upper bound tests both ends of the range.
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

word_classes_tp classify_word(const char* data, __m256i& line_feeds)
{
    const half_masks_tp low = classify_half(data, line_feeds);
    const half_masks_tp high = classify_half(data + 32, line_feeds);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // its byte 0 becomes bit 32.
    return {low.white | std::uint64_t{high.white} << 32, low.point | std::uint64_t{high.point} << 32,
            ~(low.known | std::uint64_t{high.known} << 32)};
}

}  // namespace

std::size_t classify_words_avx2(const char* data, std::size_t n_words, word_classes_tp* classes)
{
    std::size_t total = 0;
    for (std::size_t w = 0; w < n_words;) {
        // Counters restart at zero for each run. A word adds at most 2 to a byte counter, one per
        // half, so 127 words reach 254 but 128 could wrap to 0.
        __m256i line_feeds = _mm256_setzero_si256();
        for (const std::size_t run_end = std::min(n_words, w + words_per_count); w < run_end; ++w)
            classes[w] = classify_word(data + w * index_word_size, line_feeds);
        // Differences from zero are the counters themselves, so each 64-bit lane gets the sum of
        // eight, at most 8 * 255 = 2040.
        const __m256i sums = _mm256_sad_epu8(line_feeds, _mm256_setzero_si256());
        alignas(32) std::uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
        total += static_cast<std::size_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    }
    return total;
}
