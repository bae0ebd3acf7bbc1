#include "record-reader.h"

#include "number-text.h"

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
// plain x86-64; the line numbers of error messages cost a pass like this
// over each block the run moves out of its buffer, and little else.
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
                                                       const std::string& why)
    : std::runtime_error("Record " + std::to_string(record) + " of " + records_asked
                         + " (number " + std::to_string(number_in_record) + " of 4, line "
                         + std::to_string(line) + ") cannot be read: " + why)
{
}

record_reader_tp::record_reader_tp(byte_source_tp& source, std::string records_asked,
                                   std::size_t block_size, std::size_t max_token_size)
    : source_mb{source}, records_asked_mb{std::move(records_asked)},
      block_size_mb{block_size ? block_size : 1}, max_token_size_mb{max_token_size},
      // Left uninitialised: pages the run never reaches are never touched.
      capacity_mb{max_token_size_mb + 1 + block_size_mb + 1}, buffer_mb{new char[capacity_mb]}
{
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
        line_feeds_before_mb += count_line_feeds(buffer_mb.get(), buffer_mb.get() + begin_mb);
        std::memmove(buffer_mb.get(), buffer_mb.get() + begin_mb, end_mb - begin_mb);
        end_mb -= begin_mb;
        begin_mb = 0;
    }
    // One byte beyond the data stays free for the fast path's sentinel.
    assert(end_mb <= max_token_size_mb + 1 && capacity_mb - end_mb >= block_size_mb + 1);
    const std::size_t n = source_mb.read(buffer_mb.get() + end_mb, block_size_mb);
    if (n == 0) {
        at_end_mb = true;
        return false;
    }
    read_anything_mb = true;
    last_byte_mb = buffer_mb[end_mb + n - 1];
    // The first bytes of the input, kept for a hint in an error message.
    const std::size_t head = std::min(n, head_mb.size() - head_size_mb);
    std::memcpy(head_mb.data() + head_size_mb, buffer_mb.get() + end_mb, head);
    head_size_mb += head;
    end_mb += n;
    return true;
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

// The compressed formats whose magic bytes a user may feed in by mistake,
// with the program that decompresses each to standard output.
struct compression_tp {
    const char* name;
    const char* magic;
    std::size_t magic_size;
    const char* decompressor;
};
constexpr compression_tp compressions[] = {
    {"gzip", "\x1f\x8b", 2, "zcat"},
    {"bzip2", "BZh", 3, "bzcat"},
    {"xz", "\xfd" "7zXZ\0", 6, "xzcat"},
    {"zstd", "\x28\xb5\x2f\xfd", 4, "zstdcat"},
};

std::string record_reader_tp::compression_hint() const
{
    for (const compression_tp& c : compressions)
        if (head_size_mb >= c.magic_size && std::memcmp(head_mb.data(), c.magic, c.magic_size) == 0)
            return std::string(" (the input looks ") + c.name + "-compressed: decompress it first, "
                   + "for example " + c.decompressor + " FILE | rcrdtable ...)";
    return "";
}

// The line on which the byte at p of the buffer lies.
unsigned long long record_reader_tp::line_at(const char* p) const
{
    return line_feeds_before_mb + count_line_feeds(buffer_mb.get(), p) + 1;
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
                                     why + compression_hint());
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

double record_reader_tp::read_c12()
{
    double c12 = 0;
    if (read_c12_in_buffer(c12))
        return c12;
    return read_c12_token_by_token();
}

// The common case: the whole record lies in the buffer, each number has the
// short plain form (few digits, small exponent: never out of range) and is
// followed by white space. Anything else (a record across the buffer's end,
// a long number, a bad token) leaves the buffer untouched and returns false,
// for the token-by-token road to read or report.
bool record_reader_tp::read_c12_in_buffer(double& c12)
{
    buffer_mb[end_mb] = '\0';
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
