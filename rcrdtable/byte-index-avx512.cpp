// The index a word at a time, the comparisons straight into 64-bit masks;
// compiled with -mavx512f -mavx512bw -mpopcnt and called only where the
// processor has AVX-512BW.
#include "byte-index.h"

#include <immintrin.h>

std::size_t classify_words_avx512(const char* data, std::size_t n_words, word_classes_tp* classes)
{
    std::size_t line_feeds = 0;
    for (std::size_t w = 0; w < n_words; ++w, data += index_word_size) {
        const __m512i bytes = _mm512_loadu_si512(data);
        // The same unsigned comparisons as the other paths.
        const __mmask64 white =
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' '))
            | _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('\t')),
                                     _mm512_set1_epi8(4));
        const __mmask64 digit = _mm512_cmple_epu8_mask(
            _mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), _mm512_set1_epi8(9));
        const __mmask64 point = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('.'));
        const __mmask64 line_feed = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
        classes[w] = {white, point, ~(white | digit | point)};
        line_feeds += static_cast<std::size_t>(_mm_popcnt_u64(line_feed));
    }
    return line_feeds;
}
