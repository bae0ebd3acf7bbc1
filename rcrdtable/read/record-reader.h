// Reads a rcrd record stream in large blocks: skips the header line, then
// hands out the third number of each record of four, checking all four.
#pragma once

#include "rcrdtable/read/index/byte-index.h"
#include "rcrdtable/read/byte-streams.h"

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

// A record that cannot be read: the input ended, or one of its four numbers
// is not a number, lies beyond the range of double or is too long to read.
// Input that begins like a compressed file says so in the message.
class unreadable_record_error_tp : public std::runtime_error {
public:
    // `line` counts from 1, the header being line 1.
    // `hint` (empty or a sentence with its blank) leads the message.
    unreadable_record_error_tp(unsigned long long record, const std::string& records_asked,
                               int number_in_record, unsigned long long line,
                               const std::string& why, const std::string& hint = "");
};

class record_reader_tp {
public:
    static constexpr std::size_t default_block_size = 1 << 20;
    // A longer token is refused, so that memory stays bounded whatever the
    // input. (Fuzzing, whose inputs are short, passes a smaller limit: the
    // buffer made for it is what each run costs.)
    static constexpr std::size_t default_max_token_size = 1 << 20;

    // `records_asked` only goes into error messages. `path` makes the byte
    // index; every path reads the same.
    record_reader_tp(byte_source_tp& source, std::string records_asked,
                     std::size_t block_size = default_block_size,
                     std::size_t max_token_size = default_max_token_size,
                     simd_path_tp path = best_simd_path());

    // Discards everything up to and including the first line feed, or the
    // whole input if it has none.
    void skip_header();

    // The third number of the next record.
    double read_c12();

    // Adds the third numbers of the next `count` records to values[0],
    // values[1], ... in turn: read_c12 for a whole line in one call.
    void add_c12s(double* values, std::size_t count);

    // Gives the bytes read ahead of the last number back to the source.
    void give_back_unused();

    // Records read so far, and how many of them the byte index settled
    // (the index tier; for tests and measurements).
    unsigned long long records_read() const { return records_read_mb; }
    unsigned long long records_read_on_index() const
    {
        return records_read_mb - records_off_index_mb;
    }

private:
    byte_source_tp& source_mb;
    const std::string records_asked_mb;
    const std::size_t block_size_mb;
    const std::size_t max_token_size_mb;
    // Zero bytes after the data: they end every scan of the index and buffer tiers and
    // leave room for their whole-word loads.
    static constexpr std::size_t padding = 128;
    // The index is made a stretch of words at a time, as reading reaches it,
    // so that the masks are still in cache when they are used.
    static constexpr std::size_t index_stretch = 256;

    // Made once, before the first read, with room for a block after the
    // longest token allowed and the padding: reading never allocates.
    std::size_t capacity_mb;
    std::unique_ptr<char[]> buffer_mb;
    std::size_t begin_mb = 0, end_mb = 0;
    // The byte index of the buffer's first indexed_words_mb words (four
    // columns in one allocation, each a word longer than the buffer's words,
    // so that a window's load never leaves it), and the line feeds in them;
    // made again after every read.
    std::unique_ptr<std::uint64_t[]> index_mb;
    index_columns_tp columns_mb;
    std::size_t indexed_words_mb = 0;
    unsigned long long indexed_line_feeds_mb = 0;
    classify_words_tp classify_mb;
    bool bmi_index_mb;  // the index tier's loop with BMI1 (the wider paths)
    bool at_end_mb = false;
    unsigned long long records_read_mb = 0;
    unsigned long long records_off_index_mb = 0;  // counted off the index tier
    // Line feeds in the bytes already moved out of the buffer, and whether
    // the input so far ends in one: the line numbers of error messages.
    unsigned long long line_feeds_before_mb = 0;
    bool read_anything_mb = false;
    char last_byte_mb = '\0';
    // The input's first bytes: compressed input is named in the error.
    std::array<char, 6> head_mb{};
    std::size_t head_size_mb = 0;

    // Words of each index column: the buffer's, and one more.
    std::size_t column_size() const { return capacity_mb / index_word_size + 1; }
    bool fill();
    void index_through(std::size_t n_words);
    bool read_c12_on_index(std::size_t& begin, const char* buffer, const index_columns_tp& columns,
                           double& c12);
    std::size_t add_c12s_on_index(double* values, std::size_t count);
    std::size_t add_c12s_on_index_plain(double* values, std::size_t count);
    std::size_t add_c12s_on_index_bmi(double* values, std::size_t count);
    bool third_number_value(const char* window, unsigned first, unsigned end, std::uint64_t point,
                            std::uint64_t sign, std::uint64_t mark, double& c12) const;
    double read_c12_off_index();
    bool read_c12_in_buffer(double& c12);
    double read_c12_token_by_token();
    bool next_token(const char*& first, const char*& last);
    const char* token_or_throw(int number_in_record, const char*& last);
    std::string compression_hint() const;
    unsigned long long line_feeds_in_first(std::size_t count) const;
    unsigned long long line_at(const char* p) const;
    unsigned long long last_line() const;
    [[noreturn]] void fail(int number_in_record, unsigned long long line,
                           const std::string& why) const;
};
