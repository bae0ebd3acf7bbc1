// The structural index of a block of input: for every 64-byte word, which of
// its bytes are white space, points, signs and exponent marks, and which can
// be no part of a number at all. On these masks the reader splits a whole
// record into tokens and checks its numbers many bytes at a time.
//
// Included by the files compiled for wider instruction sets: plain types and
// declarations only.
#pragma once

#include <cstddef>
#include <cstdint>

// Bit i of each mask stands for byte i of the word. Four masks tell apart
// the six classes a number's syntax needs (white space, digits, points,
// signs, exponent marks and all else): where other_mb is 0 (the bytes of a
// plain decimal), point_mb holds the points; where it is 1, point_mb holds
// the bytes that no number holds, and a byte in neither point_mb nor mark_mb
// is a sign. So the common case, plain decimals, needs three masks.
struct word_classes_tp {
    std::uint64_t white_mb;  // ' ', '\t', '\n', '\v', '\f', '\r'
    std::uint64_t point_mb;  // '.', and any byte but a digit, white space, a sign or a mark
    std::uint64_t mark_mb;   // 'e', 'E'
    std::uint64_t other_mb;  // neither a digit, a point nor white space
};

inline constexpr std::size_t index_word_size = 64;

// The index as four columns, one per mask: mask m of word w is column m's
// entry w. Laid out so, a mask's bits for any 64 bytes that start at a
// multiple of 8 are one unaligned 8-byte load of its column, with no shift
// (record-reader.cpp).
struct index_columns_tp {
    std::uint64_t* white_mb;
    std::uint64_t* point_mb;
    std::uint64_t* mark_mb;
    std::uint64_t* other_mb;
};

// Classifies the n_words * 64 bytes at data into entries [0, n_words) of
// the columns and returns the number of line feeds among them (for the line
// numbers of error messages: counted here, where the bytes are loaded
// anyway). One loop (byte-classes-loop.h) made 16 bytes at a time with the
// SSE2 of every x86-64 processor, 32 with AVX2 or 64 with AVX-512BW; all
// give the same.
using classify_words_tp = std::size_t (*)(const char* data, std::size_t n_words,
                                          index_columns_tp columns);

std::size_t classify_words_plain(const char* data, std::size_t n_words, index_columns_tp columns);
std::size_t classify_words_avx2(const char* data, std::size_t n_words, index_columns_tp columns);
std::size_t classify_words_avx512(const char* data, std::size_t n_words, index_columns_tp columns);

// Words in a run whose line feeds are summed in byte counters: each word
// adds at most 4 to a counter of the plain path (2 on the AVX2 path), which
// holds 255. (The AVX-512 path counts the bits of a mask.)
inline constexpr std::size_t words_per_count = 63;
