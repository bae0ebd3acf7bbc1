// The byte index's one loop, included by byte-index.cpp (SSE2),
// byte-index-avx2.cpp and byte-index-avx512.cpp, each with its own vector
// type. Nothing here calls a function shared with other code, the standard
// library's included: a copy compiled for AVX2 could be the one the linker
// keeps for everyone.
//
// A vector type bytes_tp provides, for `width` bytes at a time:
//   load(p): the bytes at p;            lanes_tp: a per-byte truth value
//   equal(v, c): the bytes equal to c;  up_to(v, low, n): low <= byte <= low + n
//   either(a, b): a or b;               bits(a): the lanes as bits, byte 0 the lowest
//   lower_case(v): the bytes with bit 5 set (a letter in lower case)
//   counter_tp, add_count(counter, lanes), counted(counter): the line feeds of
//   at most words_per_count words.
#pragma once

#include "rcrdtable/read/index/byte-classes.h"

namespace byte_classes {

// The masks of `width` bytes, four to a vector, all that word_classes_tp
// needs: white space; the bytes a number may hold but the point (white
// space, digits, signs and marks), whose complement is point_mb; marks; and
// the bytes of plain decimals (white space, digits and points), whose
// complement is other_mb.
struct lane_bits_tp {
    std::uint64_t white, number_but_point, mark, plain;
};

template <class bytes_tp>
inline lane_bits_tp classify_lanes(const char* p, typename bytes_tp::counter_tp& line_feeds)
{
    using B = bytes_tp;
    const auto bytes = B::load(p);
    B::add_count(line_feeds, B::equal(bytes, '\n'));
    // White space is the blank or one of the five controls from '\t' to '\r'.
    const auto white = B::either(B::equal(bytes, ' '), B::up_to(bytes, '\t', 4));
    const auto white_or_digit = B::either(white, B::up_to(bytes, '0', 9));
    const auto sign = B::either(B::equal(bytes, '+'), B::equal(bytes, '-'));
    const auto mark = B::equal(B::lower_case(bytes), 'e');  // 'e' or 'E', and no other byte
    return {B::bits(white), B::bits(B::either(white_or_digit, B::either(sign, mark))), B::bits(mark),
            B::bits(B::either(white_or_digit, B::equal(bytes, '.')))};
}

template <class bytes_tp>
inline word_classes_tp classify_word(const char* data, typename bytes_tp::counter_tp& line_feeds)
{
    std::uint64_t white = 0, number_but_point = 0, mark = 0, plain = 0;
    for (unsigned k = 0; k < index_word_size / bytes_tp::width; ++k) {
        const lane_bits_tp lanes = classify_lanes<bytes_tp>(data + k * bytes_tp::width, line_feeds);
        const unsigned shift = k * bytes_tp::width;  // below 64
        white |= lanes.white << shift;
        number_but_point |= lanes.number_but_point << shift;
        mark |= lanes.mark << shift;
        plain |= lanes.plain << shift;
    }
    // See word_classes_tp: the points and the bytes that are none of the
    // classes, then the bytes that plain decimals do not hold.
    return {white, ~number_but_point, mark, ~plain};
}

template <class bytes_tp>
inline std::size_t classify_words(const char* data, std::size_t n_words, index_columns_tp columns)
{
    std::size_t total = 0;
    for (std::size_t w = 0; w < n_words;) {
        typename bytes_tp::counter_tp line_feeds = bytes_tp::no_count();
        const std::size_t run_end = n_words - w < words_per_count ? n_words : w + words_per_count;
        for (; w < run_end; ++w) {
            const word_classes_tp c = classify_word<bytes_tp>(data + w * index_word_size, line_feeds);
            columns.white_mb[w] = c.white_mb;
            columns.point_mb[w] = c.point_mb;
            columns.mark_mb[w] = c.mark_mb;
            columns.other_mb[w] = c.other_mb;
        }
        total += bytes_tp::counted(line_feeds);
    }
    return total;
}

}  // namespace byte_classes
