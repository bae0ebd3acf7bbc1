// The byte index 32 bytes at a time; compiled with -mavx2 and called only
// where the processor has it.
#include "rcrdtable/read/index/byte-classes-inl.h"

#include <immintrin.h>

namespace {

// The same operations as the SSE2 path's, twice as wide (AVX2 has no
// signed less-than: greater-than with the operands swapped).
struct avx2_bytes_tp {
    static constexpr unsigned width = 32;
    using lanes_tp = __m256i;
    using counter_tp = __m256i;

    static __m256i load(const char* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static __m256i equal(__m256i v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }
    static __m256i up_to(__m256i v, char low, char n)
    {
        const __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(128 - low)));
        return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + n + 1)), shifted);
    }
    static __m256i either(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
    static __m256i lower_case(__m256i v) { return _mm256_or_si256(v, _mm256_set1_epi8(0x20)); }
    static std::uint64_t bits(__m256i a)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
    }

    static __m256i no_count() { return _mm256_setzero_si256(); }
    static void add_count(__m256i& counter, __m256i lanes)
    {
        counter = _mm256_sub_epi8(counter, lanes);
    }
    static std::size_t counted(__m256i counter)
    {
        const __m256i sums = _mm256_sad_epu8(counter, _mm256_setzero_si256());
        const __m128i pairs =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<std::size_t>(_mm_cvtsi128_si64(pairs))
               + static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs)));
    }
};

}  // namespace

std::size_t classify_words_avx2(const char* data, std::size_t n_words, index_columns_tp columns)
{
    return byte_classes::classify_words<avx2_bytes_tp>(data, n_words, columns);
}
