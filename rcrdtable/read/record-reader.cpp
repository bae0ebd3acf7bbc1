#include "rcrdtable/read/record-reader.h"

#include "rcrdtable/read/digit-words.h"
#include "rcrdtable/read/mask-rules.h"
#include "rcrdtable/read/number-syntax.h"
#include "rcrdtable/read/short-numbers.h"
#include "rcrdtable/read/compression-hint.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace {

// White space as the extraction skips it in the classic locale.
constexpr std::array<bool, 256> white_space_table()
{
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        t[c] = true;
    return t;
}
constexpr std::array<bool, 256> white_space = white_space_table();

bool is_white(char c) { return white_space[static_cast<unsigned char>(c)]; }

// The line feeds in [first, last). Byte counters over runs of at most 255
// steps of 16 bytes keep the loop in narrow lanes, which vectorises even on
// plain x86-64. (Most line feeds are counted by the byte index instead.)
unsigned long long count_line_feeds(const char* first, const char* last)
{
    constexpr std::size_t lanes = 16, steps = 255;
    unsigned long long total = 0;
    while (static_cast<std::size_t>(last - first) >= lanes * steps) {
        unsigned char counts[lanes] = {};
        for (std::size_t step = 0; step < steps; ++step)
            for (std::size_t lane = 0; lane < lanes; ++lane)
                counts[lane] += first[step * lanes + lane] == '\n';
        for (unsigned char c : counts)
            total += c;
        first += lanes * steps;
    }
    for (; first < last; ++first)
        total += *first == '\n';
    return total;
}
}  // namespace

unreadable_record_error_tp::unreadable_record_error_tp(unsigned long long record,
                                                       const std::string& records_asked,
                                                       int number_in_record,
                                                       unsigned long long line,
                                                       const std::string& why,
                                                       const std::string& hint)
    : std::runtime_error(hint + "Record " + std::to_string(record) + " of " + records_asked
                         + " (number " + std::to_string(number_in_record) + " of 4, line "
                         + std::to_string(line) + ") cannot be read: " + why)
{
}

record_reader_tp::record_reader_tp(byte_source_tp& source, std::string records_asked,
                                   std::size_t block_size, std::size_t max_token_size,
                                   simd_path_tp path)
    : source_mb{source}, records_asked_mb{std::move(records_asked)},
      block_size_mb{block_size ? block_size : 1}, max_token_size_mb{max_token_size},
      // Left uninitialised: pages the run never reaches are never touched.
      capacity_mb{max_token_size_mb + 1 + block_size_mb + padding}, buffer_mb{new char[capacity_mb]},
      index_mb{new std::uint64_t[4 * column_size()]},
      columns_mb{index_mb.get(), index_mb.get() + column_size(), index_mb.get() + 2 * column_size(),
                 index_mb.get() + 3 * column_size()},
      classify_mb{classify_words_for(path)}, bmi_index_mb{path != simd_path_tp::plain}
{
    std::memset(buffer_mb.get(), 0, padding);
}

// Keeps the unconsumed bytes [begin, end), moved to the front, and appends
// one more block. What is kept is at most a token of max_token_size_mb + 1
// bytes (next_token stops a longer one before it asks for more), so the
// buffer made at construction always has room.
bool record_reader_tp::fill()
{
    if (at_end_mb)
        return false;
    if (begin_mb > 0) {
        line_feeds_before_mb += line_feeds_in_first(begin_mb);
        std::memmove(buffer_mb.get(), buffer_mb.get() + begin_mb, end_mb - begin_mb);
        end_mb -= begin_mb;
        begin_mb = 0;
    }
    indexed_words_mb = 0;
    indexed_line_feeds_mb = 0;
    assert(end_mb <= max_token_size_mb + 1 && capacity_mb - end_mb >= block_size_mb + padding);
    const std::size_t n = source_mb.read(buffer_mb.get() + end_mb, block_size_mb);
    if (n == 0) {
        at_end_mb = true;
        std::memset(buffer_mb.get() + end_mb, 0, padding);
        return false;
    }
    read_anything_mb = true;
    last_byte_mb = buffer_mb[end_mb + n - 1];
    // The first bytes of the input, kept for a hint in an error message.
    const std::size_t head = std::min(n, head_mb.size() - head_size_mb);
    std::memcpy(head_mb.data() + head_size_mb, buffer_mb.get() + end_mb, head);
    head_size_mb += head;
    end_mb += n;
    std::memset(buffer_mb.get() + end_mb, 0, padding);
    return true;
}

// Indexes at least the first n_words words of the buffer, a stretch ahead.
// The bytes of every word lie within the data and its padding as long as
// n_words * 64 <= end_mb + padding.
void record_reader_tp::index_through(std::size_t n_words)
{
    const std::size_t available = (end_mb + padding) / index_word_size;
    assert(n_words <= available);
    const std::size_t through =
        std::min(available, std::max(n_words, indexed_words_mb + index_stretch));
    const std::size_t w = indexed_words_mb;
    indexed_line_feeds_mb += classify_mb(
        buffer_mb.get() + w * index_word_size, through - w,
        {columns_mb.white_mb + w, columns_mb.point_mb + w, columns_mb.mark_mb + w,
         columns_mb.other_mb + w});
    indexed_words_mb = through;
}

void record_reader_tp::skip_header()
{
    for (;;) {
        const char* data = buffer_mb.get();
        const void* line_feed = std::memchr(data + begin_mb, '\n', end_mb - begin_mb);
        if (line_feed) {
            begin_mb = static_cast<std::size_t>(static_cast<const char*>(line_feed) - data) + 1;
            return;
        }
        begin_mb = end_mb;
        if (!fill())
            return;
    }
}

// The next white-space delimited token, or false at the end of the input. A
// token that reaches the end of the buffer may go on in the next block.
bool record_reader_tp::next_token(const char*& first, const char*& last)
{
    std::size_t scanned = 0;  // bytes of the token known to be non-white
    for (;;) {
        const char* data = buffer_mb.get();
        if (scanned == 0) {
            while (begin_mb < end_mb && is_white(data[begin_mb]))
                ++begin_mb;
            if (begin_mb == end_mb) {
                if (!fill())
                    return false;
                continue;
            }
        }
        std::size_t t = begin_mb + scanned;
        while (t < end_mb && !is_white(data[t]))
            ++t;
        scanned = t - begin_mb;
        if (t == end_mb && !at_end_mb) {
            if (scanned > max_token_size_mb)
                break;
            if (fill())
                continue;
        }
        break;
    }
    first = buffer_mb.get() + begin_mb;
    last = first + scanned;
    begin_mb += scanned;
    return true;
}

std::string record_reader_tp::compression_hint() const
{
    return compression_hint_of(head_mb.data(), head_size_mb);
}

// The line feeds in the buffer's first `count` bytes: those the index
// counted, less or plus the bytes between its end and `count`. (Past the
// data the index holds only the padding's zero bytes.)
unsigned long long record_reader_tp::line_feeds_in_first(std::size_t count) const
{
    const char* data = buffer_mb.get();
    const std::size_t indexed = indexed_words_mb * index_word_size;
    if (indexed <= count)
        return indexed_line_feeds_mb + count_line_feeds(data + indexed, data + count);
    return indexed_line_feeds_mb - count_line_feeds(data + count, data + indexed);
}

// The line on which the byte at p of the buffer lies.
unsigned long long record_reader_tp::line_at(const char* p) const
{
    return line_feeds_before_mb + line_feeds_in_first(static_cast<std::size_t>(p - buffer_mb.get()))
           + 1;
}

// The line on which the input ends: the one its last line feed ends, or the
// unterminated one after it (line 1 for an empty input).
unsigned long long record_reader_tp::last_line() const
{
    const unsigned long long line_feeds = line_at(buffer_mb.get() + end_mb) - 1;
    return read_anything_mb && last_byte_mb == '\n' ? line_feeds : line_feeds + 1;
}

void record_reader_tp::fail(int number_in_record, unsigned long long line,
                            const std::string& why) const
{
    throw unreadable_record_error_tp(records_read_mb + 1, records_asked_mb, number_in_record, line,
                                     why, compression_hint());
}

const char* record_reader_tp::token_or_throw(int number_in_record, const char*& last)
{
    const char* first = nullptr;
    if (!next_token(first, last))
        fail(number_in_record, last_line(), "the input ended.");
    if (static_cast<std::size_t>(last - first) > max_token_size_mb)
        fail(number_in_record, line_at(first),
             "a token of more than " + std::to_string(max_token_size_mb)
                 + " characters is too long to read.");
    return first;
}

namespace {

// The 64 bits of a column's mask from byte 8 * at of the buffer on: one
// unaligned load, as the column's words lie in order, lowest byte first.
std::uint64_t mask_window(const std::uint64_t* column, std::size_t at)
{
    std::uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const char*>(column) + at, sizeof bits);
    return bits;
}

// The bits of a nonzero mask below and at its lowest one, and the mask
// without that bit: no shift by a variable count, which costs more than
// these on many processors.
std::uint64_t through_lowest_bit(std::uint64_t mask) { return mask ^ (mask - 1); }
std::uint64_t without_lowest_bit(std::uint64_t mask) { return mask & (mask - 1); }

// are_short_numbers, called out of line: inlined beside printf's form, its
// values would stay live across the hot loop and crowd its registers.
[[gnu::noinline]] bool are_short_numbers_aside(std::uint64_t white, std::uint64_t point,
                                               std::uint64_t sign, std::uint64_t mark,
                                               std::uint64_t range)
{
    return are_short_numbers(white, point, sign, mark, range);
}

// The index of the lowest bit of a nonzero mask (the builtin, as
// std::countr_zero also tests for zero, which costs a branch a call).
unsigned lowest_bit(std::uint64_t mask)
{
    assert(mask != 0);
    return static_cast<unsigned>(__builtin_ctzll(mask));
}

}  // namespace

// The most common case of all, decided on the byte index: the record's four
// numbers are short numbers (see are_short_numbers) and lie, with the white
// space after the last, within the window of 64 bytes that starts at the
// multiple of 8 at or before begin_mb (so at least the 57 bytes from
// begin_mb). The index covers the padding too, whose zero bytes are no white
// space: a token that runs into it has no end in the window. Anything else
// leaves the buffer untouched and returns false, for the tiers below.
// Inlined into the loop of add_c12s, which calls it for nearly every record
// with the position, the buffer and the columns in registers (`begin` is
// begin_mb, and moves on past the record it reads).
[[gnu::always_inline]] inline bool record_reader_tp::read_c12_on_index(
    std::size_t& begin, const char* buffer, const index_columns_tp& columns, double& c12)
{
    const std::size_t word = begin / index_word_size;
    if (word + 2 > indexed_words_mb)
        index_through(word + 2);
    // The window's bit 0 stands for byte `base`; the record starts at bit
    // `lead`. The bits before it belong to earlier tokens: the ends found
    // there are dropped, and no rule of the checks below carries across
    // into the record, as begin_mb or the byte before it is white space
    // (begin_mb never lies inside a token: it follows white space, or a
    // number that white space follows).
    const std::size_t at = begin / 8;
    const std::size_t base = 8 * at;
    const unsigned lead = static_cast<unsigned>(begin - base);
    const std::uint64_t white = mask_window(columns.white_mb, at);
    const std::uint64_t other = mask_window(columns.other_mb, at);
    const std::uint64_t from_lead = ~std::uint64_t{0} << lead;
    // A token's last byte where the window shows the white space after it
    // (bit 63 is never one: the window cannot show what follows it), and the
    // same from the second, third and fourth token's end on.
    const std::uint64_t ends = ~white & white >> 1 & from_lead;
    const std::uint64_t from_second_end = without_lowest_bit(ends);
    const std::uint64_t from_third_end = without_lowest_bit(from_second_end);
    const std::uint64_t from_fourth_end = without_lowest_bit(from_third_end);
    if (from_fourth_end == 0)
        return false;  // not four tokens in the window
    const unsigned third_end = lowest_bit(from_third_end);
    const unsigned fourth_end = lowest_bit(from_fourth_end);
    // Bits lead to fourth_end hold the four numbers and white space.
    const std::uint64_t record = through_lowest_bit(from_fourth_end) & from_lead;
    const std::uint64_t point = mask_window(columns.point_mb, at);
    const std::uint64_t third =
        through_lowest_bit(from_third_end) & ~through_lowest_bit(from_second_end);
    const unsigned third_start = lowest_bit(third & ~white);
    const char* const window = buffer + base;
    if ((other & record) == 0) {
        // Plain decimals alone, the most common case: the simpler check.
        if (!are_plain_decimals(white, point, record))
            return false;
    } else {
        // Signs or exponents, and no byte that no number holds (see
        // word_classes_tp for the classes). Exponents as printf writes them
        // pass the shorter check; anything else short takes the full one.
        const std::uint64_t mark = mask_window(columns.mark_mb, at);
        const std::uint64_t sign = signs_of(point, mark, other);
        const std::uint64_t points = points_of(point, other);
        // The digits are in none of the three masks (the aliens are refused).
        const std::uint64_t digits = ~(white | point | other);
        if ((aliens_of(point, other) & record) != 0
            || !(are_printf_form_numbers(white, points, sign, mark, digits, record)
                 || are_short_numbers_aside(white, points, sign, mark, record)))
            return false;
    }
    if ((other & third) == 0) {
        // The third number a plain decimal, as it is in most records of
        // either kind (where other is 0, the point mask holds the points).
        const unsigned length = third_end - third_start + 1;
        const std::uint64_t third_point = third & point;
        const unsigned point_at = third_point ? lowest_bit(third_point) - third_start : length;
        if (!plain_decimal_value(window + third_start, length, point_at, c12))
            return false;
    } else {
        const std::uint64_t mark = mask_window(columns.mark_mb, at);
        if (!third_number_value(window, third_start, third_end + 1, third & points_of(point, other),
                                third & signs_of(point, mark, other), third & mark, c12))
            return false;
    }
    begin = base + fourth_end + 1;
    return true;
}

// The value of the third number, bytes [first, end) of the window, whose
// points, signs and marks are the masks' bits (the number passed
// are_short_numbers): false leaves it to the tiers below. A leading sign is
// the token's first byte; with a mark, the exponent follows it.
[[gnu::always_inline]] inline bool record_reader_tp::third_number_value(
    const char* window, unsigned first, unsigned end, std::uint64_t point, std::uint64_t sign,
    std::uint64_t mark, double& c12) const
{
    // A sign is the token's first byte or follows the mark (the number passed
    // are_short_numbers), so the masks tell which without a position.
    const std::uint64_t after_mark = mark << 1;
    const bool negative = (sign & ~after_mark) != 0;
    const unsigned mantissa_first = first + negative;
    const unsigned mantissa_end = mark ? lowest_bit(mark) : end;
    int exponent = 0;
    if (mark) {
        const bool exponent_signed = (sign & after_mark) != 0;
        const unsigned digits_first = mantissa_end + 1 + exponent_signed;
        const int magnitude = exponent_digits_value(window + digits_first, end - digits_first);
        exponent = exponent_signed && window[mantissa_end + 1] == '-' ? -magnitude : magnitude;
    }
    const unsigned length = mantissa_end - mantissa_first;
    const unsigned point_at = point ? lowest_bit(point) - mantissa_first : length;
    std::uint64_t mantissa = 0;
    unsigned fraction_digits = 0;
    return mantissa_digits(window + mantissa_first, length, point_at, mantissa, fraction_digits)
           && scaled_value(mantissa, fraction_digits, exponent,
                           negative && window[first] == '-', c12);
}

double record_reader_tp::read_c12()
{
    double c12 = 0;
    if (!read_c12_on_index(begin_mb, buffer_mb.get(), columns_mb, c12))
        return read_c12_off_index();
    ++records_read_mb;
    return c12;
}

// A run of records on the index tier from begin_mb, their third numbers added to
// values[0], values[1], ...: at most `count`, up to the first record off it.
// Returns how many. Inlined into the two versions below, with the position,
// the buffer and the columns in registers.
[[gnu::always_inline]] inline std::size_t record_reader_tp::add_c12s_on_index(double* values,
                                                                             std::size_t count)
{
    // The buffer and the columns stay where they are for the reader's life.
    const char* const buffer = buffer_mb.get();
    const index_columns_tp columns = columns_mb;
    std::size_t begin = begin_mb;
    std::size_t k = 0;
    for (double c12 = 0; k < count && read_c12_on_index(begin, buffer, columns, c12); ++k)
        values[k] += c12;
    begin_mb = begin;
    records_read_mb += k;
    return k;
}

std::size_t record_reader_tp::add_c12s_on_index_plain(double* values, std::size_t count)
{
    return add_c12s_on_index(values, count);
}

// The same loop with BMI1's bit instructions (andn, blsr, blsmsk and tzcnt
// for the masks' many and-nots and lowest bits: about 6 % fewer
// instructions), taken with the wider paths, which ask for BMI1. The target
// applies to this function and to what is inlined into it; out-of-line
// copies of the helpers stay plain x86-64.
[[gnu::target("bmi")]] std::size_t record_reader_tp::add_c12s_on_index_bmi(double* values,
                                                                          std::size_t count)
{
    return add_c12s_on_index(values, count);
}

void record_reader_tp::add_c12s(double* values, std::size_t count)
{
    for (std::size_t k = 0; k < count;) {
        // A run of records on the index tier, then one off it.
        k += bmi_index_mb ? add_c12s_on_index_bmi(values + k, count - k)
                         : add_c12s_on_index_plain(values + k, count - k);
        if (k < count)
            values[k++] += read_c12_off_index();
    }
}

double record_reader_tp::read_c12_off_index()
{
    double c12 = 0;
    if (!read_c12_in_buffer(c12))
        c12 = read_c12_token_by_token();
    ++records_off_index_mb;
    return c12;
}

// The common case: the whole record lies in the buffer, each number has the
// short plain form (few digits, small exponent: never out of range) and is
// followed by white space. Anything else (a record across the buffer's end,
// a long number, a bad token) leaves the buffer untouched and returns false,
// for the token tier to read or report.
bool record_reader_tp::read_c12_in_buffer(double& c12)
{
    const char* p = buffer_mb.get() + begin_mb;
    short_number_tp third;
    for (int number = 1; number <= 4; ++number) {
        while (is_white(*p))
            ++p;
        const short_number_tp n =
            number == 3 ? scan_short_number<true>(p) : scan_short_number<false>(p);
        if (!n.end_mb || !n.plain_mb || !is_white(*n.end_mb))
            return false;
        if (number == 3)
            third = n;
        p = n.end_mb;
    }
    c12 = plain_value(third);
    begin_mb = static_cast<std::size_t>(p - buffer_mb.get());
    ++records_read_mb;
    return true;
}

double record_reader_tp::read_c12_token_by_token()
{
    double c12 = 0;
    for (int number = 1; number <= 4; ++number) {
        const char* last = nullptr;
        const char* first = token_or_throw(number, last);
        // Only the third number is converted; the others are checked.
        const number_status_tp status =
            number == 3 ? convert_number(first, last, c12) : check_number(first, last);
        if (status == number_status_tp::not_a_number)
            fail(number, line_at(first), quoted_token(first, last) + " is not a number.");
        if (status == number_status_tp::out_of_range)
            fail(number, line_at(first),
                 quoted_token(first, last) + " is beyond the range of double.");
    }
    ++records_read_mb;
    return c12;
}

void record_reader_tp::give_back_unused() { source_mb.give_back(end_mb - begin_mb); }
