// The plain path of the byte index: the SSE2 of every x86-64 processor.
#include "rcrdtable/read/index/byte-classes-inl.h"

#include <emmintrin.h>

namespace {

// 16 bytes; a lane is 0xFF where true. The range test as one addition and
// one signed comparison: low <= v <= low + n exactly when v + (128 - low),
// wrapped to a signed byte, lies below -128 + n + 1.
struct sse2_bytes_tp {
    static constexpr unsigned width = 16;
    using lanes_tp = __m128i;
    using counter_tp = __m128i;  // one line-feed counter per byte

    static __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static __m128i equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
    static __m128i up_to(__m128i v, char low, char n)
    {
        const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(128 - low)));
        return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + n + 1)));
    }
    static __m128i either(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
    static __m128i lower_case(__m128i v) { return _mm_or_si128(v, _mm_set1_epi8(0x20)); }
    static std::uint64_t bits(__m128i a) { return static_cast<unsigned>(_mm_movemask_epi8(a)); }

    static __m128i no_count() { return _mm_setzero_si128(); }
    static void add_count(__m128i& counter, __m128i lanes) { counter = _mm_sub_epi8(counter, lanes); }
    static std::size_t counted(__m128i counter)
    {
        const __m128i sums = _mm_sad_epu8(counter, _mm_setzero_si128());
        return static_cast<std::size_t>(_mm_cvtsi128_si64(sums))
               + static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
};

}  // namespace

std::size_t classify_words_plain(const char* data, std::size_t n_words, index_columns_tp columns)
{
    return byte_classes::classify_words<sse2_bytes_tp>(data, n_words, columns);
}
