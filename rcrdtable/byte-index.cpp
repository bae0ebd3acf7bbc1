/*
 * Turns each 64-byte word of text into three bit masks, for white space, points and bytes that are
 * neither of these nor digits, and counts line feeds on the way. A path is chosen by what the
 * processor supports and then mapped to its classifying function. The fallback defined here needs
 * only SSE2: it splits a word into four 16-byte lanes and joins their masks so that bit i stands
 * for byte i.
 */
#include "byte-index.h"

#include <algorithm>
#include <emmintrin.h>

bool index_path_supported(index_path_tp path)
{
    switch (path) {
    case index_path_tp::plain: return true;
    case index_path_tp::avx2: return __builtin_cpu_supports("avx2");
    case index_path_tp::avx512:
        // The AVX-512 path counts line feeds with the popcnt instruction, so that flag is tested
        // too.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("popcnt");
    }
    return false;
}

index_path_tp best_index_path()
{
    // Widest first, because the first supported path wins.
    for (index_path_tp path : {index_path_tp::avx512, index_path_tp::avx2})
        if (index_path_supported(path))
            return path;
    return index_path_tp::plain;
}

const char* index_path_name(index_path_tp path)
{
    switch (path) {
    case index_path_tp::plain: return "plain";
    case index_path_tp::avx2: return "avx2";
    case index_path_tp::avx512: return "avx512";
    }
    return "unknown";
}

// Does not test the processor: calling the function for a path that index_path_supported rejects
// can stop on an illegal instruction. A value outside the enumeration gets the plain function.
classify_words_tp classify_words_for(index_path_tp path)
{
    switch (path) {
    case index_path_tp::plain: break;
    case index_path_tp::avx2: return classify_words_avx2;
    case index_path_tp::avx512: return classify_words_avx512;
    }
    return classify_words_plain;
}

namespace {

struct lane_masks_tp {
    unsigned white, point, known;  // bit i: byte i of 16; known = digit, point or white
};

// Unsigned comparisons by the byte minimum: x <= n exactly when min(x, n) == x.
// Each line feed adds one to its byte of line_feeds.
lane_masks_tp classify_lane(const char* p, __m128i& line_feeds)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    line_feeds = _mm_sub_epi8(line_feeds, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    // White space is the blank or one of the five controls from '\t' (9) to '\r' (13).
    const __m128i from_tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i white =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                     _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab));
    // '/' (47) wraps to 255 and ':' (58) gives 10, both above 9, so only the ten digits pass.
    const __m128i from_zero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    const __m128i point = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
    const __m128i known = _mm_or_si128(_mm_or_si128(white, digit), point);
    return {static_cast<unsigned>(_mm_movemask_epi8(white)),
            static_cast<unsigned>(_mm_movemask_epi8(point)),
            static_cast<unsigned>(_mm_movemask_epi8(known))};
}

word_classes_tp classify_word(const char* data, __m128i& line_feeds)
{
    std::uint64_t white = 0, point = 0, known = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const lane_masks_tp m = classify_lane(data + 16 * lane, line_feeds);
        // Widened first, as lanes 2 and 3 shift by 32 and 48, beyond a 32-bit unsigned.
        white |= std::uint64_t{m.white} << (16 * lane);
        point |= std::uint64_t{m.point} << (16 * lane);
        known |= std::uint64_t{m.known} << (16 * lane);
    }
    return {white, point, ~known};
}

}  // namespace

std::size_t classify_words_plain(const char* data, std::size_t n_words, word_classes_tp* classes)
{
    std::size_t total = 0;
    for (std::size_t w = 0; w < n_words;) {
        // Each of the four lanes can add one to the same byte counter, so 63 words reach at most
        // 252, while 64 could wrap to 0.
        __m128i line_feeds = _mm_setzero_si128();
        for (const std::size_t run_end = std::min(n_words, w + words_per_count); w < run_end; ++w)
            classes[w] = classify_word(data + w * index_word_size, line_feeds);
        const __m128i sums = _mm_sad_epu8(line_feeds, _mm_setzero_si128());
        // The sums lie in two 64-bit halves; the unpack brings the upper one down to where it can
        // be read.
        total += static_cast<std::size_t>(_mm_cvtsi128_si64(sums))
                 + static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    return total;
}
