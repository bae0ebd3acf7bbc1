// The choice among the byte index's paths.
#include "rcrdtable/read/index/byte-index.h"

classify_words_tp classify_words_for(simd_path_tp path)
{
    switch (path) {
    case simd_path_tp::plain: break;
    case simd_path_tp::avx2: return classify_words_avx2;
    case simd_path_tp::avx512: return classify_words_avx512;
    }
    return classify_words_plain;
}
