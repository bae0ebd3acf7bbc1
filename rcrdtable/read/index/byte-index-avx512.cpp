// The byte index a word at a time, the comparisons straight into 64-bit
// masks; compiled with -mavx512f -mavx512bw -mpopcnt and called only where
// the processor has AVX-512BW.
#include "rcrdtable/read/index/byte-classes-inl.h"

#include <immintrin.h>

namespace {

struct avx512_bytes_tp {
    static constexpr unsigned width = 64;
    using lanes_tp = __mmask64;
    using counter_tp = std::size_t;  // the bits of the line-feed masks, counted

    static __m512i load(const char* p) { return _mm512_loadu_si512(p); }
    static __mmask64 equal(__m512i v, char c) { return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)); }
    static __mmask64 up_to(__m512i v, char low, char n)
    {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(low)), _mm512_set1_epi8(n));
    }
    static __mmask64 either(__mmask64 a, __mmask64 b) { return a | b; }
    static __m512i lower_case(__m512i v) { return _mm512_or_si512(v, _mm512_set1_epi8(0x20)); }
    static std::uint64_t bits(__mmask64 a) { return a; }

    static std::size_t no_count() { return 0; }
    static void add_count(std::size_t& counter, __mmask64 lanes)
    {
        counter += static_cast<std::size_t>(_mm_popcnt_u64(lanes));
    }
    static std::size_t counted(std::size_t counter) { return counter; }
};

}  // namespace

std::size_t classify_words_avx512(const char* data, std::size_t n_words, index_columns_tp columns)
{
    return byte_classes::classify_words<avx512_bytes_tp>(data, n_words, columns);
}
