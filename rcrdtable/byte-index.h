// The structural index of a block of input: for every 64-byte word, which of
// its bytes are white space, which are points and which can be no part of a
// number without sign or exponent (anything but a digit, a point or white
// space). On these masks the reader splits a whole record into tokens and
// checks its plain decimals many bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Bit i of each mask stands for byte i of the word.
struct word_classes_tp {
    std::uint64_t white_mb;  // ' ', '\t', '\n', '\v', '\f', '\r'
    std::uint64_t point_mb;  // '.'
    std::uint64_t other_mb;  // neither a digit, a point nor white space
};

inline constexpr std::size_t index_word_size = 64;

// How the masks are made: 16 bytes at a time with the SSE2 of every x86-64
// processor, 32 at a time with AVX2, or 64 at a time with AVX-512BW where the
// processor has it. All give the same masks.
enum class index_path_tp { plain, avx2, avx512 };

index_path_tp best_index_path();
bool index_path_supported(index_path_tp path);
const char* index_path_name(index_path_tp path);

// Classifies the n_words * 64 bytes at data into classes[0, n_words) and
// returns the number of line feeds among them (for the line numbers of
// error messages: counted here, where the bytes are loaded anyway).
using classify_words_tp = std::size_t (*)(const char* data, std::size_t n_words,
                                          word_classes_tp* classes);

classify_words_tp classify_words_for(index_path_tp path);
std::size_t classify_words_plain(const char* data, std::size_t n_words, word_classes_tp* classes);
std::size_t classify_words_avx2(const char* data, std::size_t n_words, word_classes_tp* classes);
std::size_t classify_words_avx512(const char* data, std::size_t n_words, word_classes_tp* classes);

// Words in a run whose line feeds are summed in byte counters: each word
// adds at most 4 to a counter of the plain path (2 on the AVX2 path), which
// holds 255. (The AVX-512 path counts the bits of a mask.)
inline constexpr std::size_t words_per_count = 63;
