// The block-averaging filter's parts, driven from memory.
#include "rcrdtable/table/block-average.h"
#include "rcrdtable/cli/command-line.h"
#include "rcrdtable/read/digit-words.h"
#include "rcrdtable/read/mask-rules.h"
#include "rcrdtable/read/number-syntax.h"
#include "rcrdtable/read/short-numbers.h"
#include "rcrdtable/table/output-buffer.h"
#include "rcrdtable/read/record-reader.h"
#include "tests/support/usage-text.h"

#include "tests/support/text-difference.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// ---- the counts ----

struct count_row_tp {
    const char* text;
    // Zero can mark a refusal because a count of zero is itself refused, so it is not the value of
    // an accepted text.
    unsigned long value;  // 0: refused
};

// The rows hold for all three converters. The upper limit is tested from both sides:
// 18446744073709551615 is 2^64 - 1 and must be accepted, and the number after it must be refused
// rather than wrapped or clamped to the largest value.
const count_row_tp count_rows[] = {
    {"1", 1},
    {"42", 42},
    {"010", 10},  // base 10 always
    {" 5", 5},    // leading white space, as strtoul reads it
    {"\t7", 7},
    {"+5", 5},
    {"18446744073709551615", 18446744073709551615UL},
    {"0", 0},
    {"", 0},
    {" ", 0},
    {"5 ", 0},    // nothing may be left over
    {"5a", 0},
    {"0x10", 0},  // the conversion stops at the x
    {"-1", 0},    // strtoul would negate it
    {" -3", 0},
    {"-0", 0},
    {"18446744073709551616", 0},  // beyond unsigned long
    {"99999999999999999999999", 0},
    {"1.5", 0},
};

// The error type is named by the caller and the converter's type is deduced. Only error_tp is
// caught, so a converter that throws another converter's error ends the test with an unexpected
// exception instead of passing.
template <typename error_tp, typename convert_tp>
void check_counts(convert_tp convert, const char* message)
{
    for (const count_row_tp& row : count_rows) {
        if (row.value) {
            EXPECT_EQ(convert(row.text), row.value) << '"' << row.text << '"';
            continue;
        }
        // A text that is accepted by mistake reaches ADD_FAILURE, which records the failure
        // without throwing, so the loop goes on and shows the other wrong rows too.
        try {
            convert(row.text);
            ADD_FAILURE() << '"' << row.text << "\" accepted";
        } catch (const error_tp& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(rcrdtable_counts, each_converter_with_its_own_message)
{
    check_counts<n_blocks_error_tp>(
        to_n_blocks, "\"n_blocks\" needs to be of type unsigned long and greater or equal to one.");
    check_counts<n_lines_per_block_error_tp>(
        to_n_lines_per_block,
        "\"n_lines_per_block\" needs to be of type unsigned long and greater or equal to one.");
    check_counts<n_c12s_per_line_error_tp>(
        to_n_c12s_per_line,
        "\"n_c12s_per_line\" needs to be of type unsigned long and greater or equal to one.");
}

TEST(rcrdtable_counts, embedded_nul_is_left_over)
{
    // The explicit length 2 keeps the NUL in the string. A converter that takes the terminator it
    // meets after the 5 for the end of the text would accept this; the end has to be compared with
    // the string's real size.
    EXPECT_THROW(to_n_blocks(std::string("5\0", 2)), n_blocks_error_tp);
}

TEST(rcrdtable_usage, no_program_name_shows_rcrdtable)
{
    // This is what main receives when a process is started with an empty argument list: argc is 0
    // and argv[0] is null. The message then has to use a fixed name instead of reading argv[0].
    char* no_arguments[] = {nullptr};
    try {
        create_table(0, no_arguments);
        ADD_FAILURE() << "no usage error";
    } catch (const usage_error_tp& e) {
        EXPECT_EQ(std::string(e.what()), "Usage: rcrdtable" + usage_text::after_name());
    }
}

TEST(rcrdtable_usage, message_byte_for_byte)
{
    // The line and byte counts pin the expected text itself, so an edit to the usage text must be
    // made knowingly here as well. The 948 bytes exclude "Usage: " and the program name, whose
    // length varies.
    ASSERT_EQ(std::size(usage_text::lines), 17u);
    EXPECT_EQ(usage_text::after_name().size(), 948u);
    EXPECT_EQ(std::string(usage_error_tp("./bin/rcrdtable").what()),
              "Usage: ./bin/rcrdtable" + usage_text::after_name());
}

// ---- the table, from memory ----

struct run_tp {
    std::string out;
    std::string error;  // what() of the failure, empty after success
    std::size_t unread = 0;  // bytes of the input left for others
};

// Runs the filter on strings and turns an exception into text, so that one row can check both the
// message and the output written before it. The exception's type is lost here; tests that depend
// on the type call create_table themselves.
run_tp run_table(unsigned long n_blocks, unsigned long n_lines, unsigned long n_c12s,
                 const std::string& input,
                 std::size_t block_size = record_reader_tp::default_block_size)
{
    memory_source_tp in(input);
    string_sink_tp out;
    run_tp r;
    try {
        create_table(n_blocks, n_lines, n_c12s, in, out, block_size);
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    // Read after the try block on purpose: a failed run also has output, namely the blocks
    // completed before the failure.
    r.out = out.text();
    // The position counts bytes taken from the source less those given back. It must not exceed
    // the input's size, or this unsigned difference would wrap to a huge number.
    r.unread = input.size() - in.position();
    return r;
}

// Records whose third numbers are the given values, one record per line.
std::string records(std::initializer_list<const char*> c12s, const char* header = "# header\n")
{
    // For example, {"5", "6"} gives the lines "0 0.25 5 -7" and "1 0.25 6 -7" after the header.
    // The three other columns hold different numbers, so averaging the wrong column shows in the
    // output.
    std::string text = header;
    int t = 0;
    for (const char* c12 : c12s)
        text += std::to_string(t++) + " 0.25 " + c12 + " -7\n";
    return text;
}

// A row is a complete successful run; `what` only labels it in failure messages.
struct table_row_tp {
    const char* what;
    unsigned long n_blocks, n_lines, n_c12s;
    std::string input;
    std::string output;
};

const table_row_tp table_rows[] = {
    {"one record", 1, 1, 1, "h\n0 0 0.5 0\n", "0.5 \n"},
    {"two lines of two", 1, 2, 2, records({"1", "2", "3", "4"}), "2 3 \n"},
    {"two blocks of three", 2, 1, 3, records({"1", "2", "3", "4", "5", "6"}), "1 2 3 \n4 5 6 \n"},
    {"six digits", 1, 1, 4, records({"0.3333333333333333", "1234567", "0", "0.00001"}),
     "0.333333 1.23457e+06 0 1e-05 \n"},
    {"sums then one division", 1, 3, 1, records({"1", "1", "2"}), "1.33333 \n"},
    {"blocks start from zero", 2, 2, 1, records({"10", "20", "1", "2"}), "15 \n1.5 \n"},
    {"records packed on one line", 1, 2, 2,
     "h\n0 0 1 0 0 0 2 0 0 0 3 0 0 0 4 0\n", "2 3 \n"},
    {"records split over lines and white space of every kind", 1, 2, 2,
     "h\n0\n0\n1\n0\t0 \v0\f2\r0\n\n  0 0 3 0 0 0\n4\n0", "2 3 \n"},
    {"empty header line", 1, 1, 1, "\n1 2 3 4\n", "3 \n"},
    {"header of numbers is skipped whole", 1, 1, 1, "1 2 9 4\n5 6 7 8\n", "7 \n"},
    {"long header", 1, 1, 1, std::string(3'000'000, 'x') + "\n1 2 3 4\n", "3 \n"},
    {"other numbers never matter", 1, 1, 2, "h\n-1e300 +.5 1 5.\n1e-400 7E+2 2 -0\n", "1 2 \n"},
    {"number forms", 1, 1, 6,
     "h\n0 0 +1.5 0 0 0 -.25 0 0 0 5. 0 0 0 1e-400 0 0 0 2E+3 0 0 0 -0 0\n",
     "1.5 -0.25 5 0 2000 0 \n"},  // the line starts at +0: 0 + -0 is 0
    {"surplus records are left alone", 1, 1, 1, "h\n1 2 3 4\n5 6 7 8\n", "3 \n"},
};

TEST(rcrdtable_table, worked_inputs)
{
    for (const table_row_tp& row : table_rows) {
        const run_tp r = run_table(row.n_blocks, row.n_lines, row.n_c12s, row.input);
        EXPECT_EQ(r.error, "") << row.what;
        EXPECT_EQ(r.out, row.output) << row.what;
    }
}

TEST(rcrdtable_table, unused_input_stays_unread)
{
    // One record is asked for, so reading must stop right after its last number, the 4. The line
    // feed behind it counts as unread too, which leaves 9 bytes.
    const std::string input = "h\n1 2 3 4\n5 6 7 8\n";
    // With 1 MiB the first read takes the whole input and the surplus must be given back. With one
    // byte at a time, the 4 is known to be complete only once the byte after it has been seen, and
    // that byte must be given back as well.
    for (std::size_t block : {1, 3, 1 << 20}) {
        const run_tp r = run_table(1, 1, 1, input, block);
        EXPECT_EQ(r.unread, std::string("\n5 6 7 8\n").size()) << "block " << block;
    }
}

// A row is a run that must fail: `output` and `error` are compared in full, so a change to the
// wording of a message has to be made here too.
struct failure_row_tp {
    const char* what;
    unsigned long n_blocks, n_lines, n_c12s;
    std::string input;
    std::string output;  // the blocks completed before the bad record
    std::string error;
};

// A header, `count` records "0 0 0.5 0" of a line each, and then a record
// whose third number is `third`: over 1 MiB for 120000 records.
std::string records_then(int count, const char* third)
{
    std::string text = "h\n";
    for (int i = 0; i < count; ++i)
        text += "0 0 0.5 0\n";
    return text + "0 0 " + third + " 0\n";
}

const failure_row_tp failure_rows[] = {
    {"input ends in a block", 2, 1, 2, records({"1", "2", "3"}), "1 2 \n",
     "Record 4 of 4 (number 1 of 4, line 4) cannot be read: the input ended."},
    {"input ends in a record", 1, 1, 2, "h\n1 2 3 4\n5 6 7", "",
     "Record 2 of 2 (number 4 of 4, line 3) cannot be read: the input ended."},
    {"header only", 3, 2, 2, "h\n", "",
     "Record 1 of 12 (number 1 of 4, line 1) cannot be read: the input ended."},
    {"header without line feed", 1, 1, 1, "1 2 3 4", "",
     "Record 1 of 1 (number 1 of 4, line 1) cannot be read: the input ended."},
    {"empty input", 1, 1, 1, "", "",
     "Record 1 of 1 (number 1 of 4, line 1) cannot be read: the input ended."},
    {"bad first number", 1, 1, 1, "h\nx 2 3 4\n", "",
     "Record 1 of 1 (number 1 of 4, line 2) cannot be read: \"x\" is not a number."},
    {"bad second number", 2, 1, 1, "h\n1 2 3 4\n1 0.5, 3 4\n", "3 \n",
     "Record 2 of 2 (number 2 of 4, line 3) cannot be read: \"0.5,\" is not a number."},
    {"bad third number", 1, 1, 1, "h\n1 2 1-2 4\n", "",
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: \"1-2\" is not a number."},
    {"bad fourth number", 1, 1, 1, "h\n1 2 3 nan\n", "",
     "Record 1 of 1 (number 4 of 4, line 2) cannot be read: \"nan\" is not a number."},
    {"out of range third", 1, 1, 1, "h\n1 2 1e309 4\n", "",
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: \"1e309\" is beyond the range of double."},
    {"out of range fourth", 1, 1, 1, "h\n1 2 3 -2e308\n", "",
     "Record 1 of 1 (number 4 of 4, line 2) cannot be read: \"-2e308\" is beyond the range of double."},
    {"control bytes are escaped", 1, 1, 1, std::string("h\n1 2 \x01\"\\ 4\n"), "",
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: \"\\x01\\x22\\x5c\" is not a number."},
    {"long token is cut", 1, 1, 1, "h\n1 2 " + std::string(50, 'z') + " 4\n", "",
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: \"" + std::string(40, 'z')
         + "\" (cut, 50 characters) is not a number."},
    {"record count beyond 64 bits", 4294967296, 4294967296, 2, "h\n", "",
     "Record 1 of 4294967296*4294967296*2 (number 1 of 4, line 1) cannot be read: the input ended."},
    {"token too long to read", 1, 1, 1, "h\n1 2 " + std::string((1 << 20) + 1, '7') + " 4\n", "",
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: a token of more than 1048576 characters "
     "is too long to read."},
    // Finite values whose sum is not: the blocks before are written.
    {"average beyond double", 2, 2, 1, records({"1", "2", "1e308", "1e308"}), "1.5 \n",
     "Block 2, value 1: the average is beyond the range of double."},
    {"average beyond double, second value", 1, 2, 2, records({"1", "-1e308", "2", "-1e308"}), "",
     "Block 1, value 2: the average is beyond the range of double."},
    {"infinities of both signs", 1, 4, 1, records({"1e308", "1e308", "-1e308", "-1e308"}), "",
     "Block 1, value 1: the average is beyond the range of double."},
    // Compressed input is still refused, and named.
    {"gzip", 1, 1, 1, "\x1f\x8b\x08\x08\n\x03\xab 1\n", "",
     "The input looks gzip-compressed: decompress it first (for example zcat FILE | rcrdtable ...). "
     "Record 1 of 1 (number 1 of 4, line 2) cannot be read: \"\\x03\\xab\" is not a number."},
    {"bzip2", 1, 1, 1, "BZh91AY&SY\n", "",
     "The input looks bzip2-compressed: decompress it first (for example bzcat FILE | rcrdtable ...). "
     "Record 1 of 1 (number 1 of 4, line 1) cannot be read: the input ended."},
    {"xz", 1, 1, 1, std::string("\xfd" "7zXZ\0\0\x04\n1 2 3", 14), "",
     "The input looks xz-compressed: decompress it first (for example xzcat FILE | rcrdtable ...). "
     "Record 1 of 1 (number 4 of 4, line 2) cannot be read: the input ended."},
    {"zstd", 1, 1, 1, "\x28\xb5\x2f\xfd\x24\n1 2 x 4\n", "",
     "The input looks zstd-compressed: decompress it first (for example zstdcat FILE | rcrdtable ...). "
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: \"x\" is not a number."},
    // Line numbers: the header is line 1; a record may span lines; blank
    // lines count; a carriage return belongs to the line end.
    {"a record across lines", 1, 1, 1, "h\n1\n2\n\n3\nx\n", "",
     "Record 1 of 1 (number 4 of 4, line 6) cannot be read: \"x\" is not a number."},
    {"blank lines at the end", 2, 1, 1, "h\n\n\n1 2 3 4\n\n\n", "3 \n",
     "Record 2 of 2 (number 1 of 4, line 6) cannot be read: the input ended."},
    {"crlf line ends", 2, 1, 1, "h\r\n1 2 3 4\r\n1 2 x 4\r\n", "3 \n",
     "Record 2 of 2 (number 3 of 4, line 3) cannot be read: \"x\" is not a number."},
    {"an unterminated last line", 2, 1, 1, "h\n1 2 3 4\n1 2", "3 \n",
     "Record 2 of 2 (number 3 of 4, line 3) cannot be read: the input ended."},
    {"past the first read block", 1, 1, 120001, records_then(120000, "x"), "",
     "Record 120001 of 120001 (number 3 of 4, line 120002) cannot be read: \"x\" is not a "
     "number."},
    {"magic bytes after the start are not a hint", 1, 1, 1, "h\x1f\x8b\n1 2 x 4\n", "",
     "Record 1 of 1 (number 3 of 4, line 2) cannot be read: \"x\" is not a number."},
};

TEST(rcrdtable_table, stops_at_the_first_unreadable_record)
{
    for (const failure_row_tp& row : failure_rows) {
        const run_tp r = run_table(row.n_blocks, row.n_lines, row.n_c12s, row.input);
        EXPECT_EQ(r.out, row.output) << row.what;
        EXPECT_EQ(r.error, row.error) << row.what;
    }
}

TEST(rcrdtable_table, tokens_that_are_not_wholly_numbers)
{
    // strtod alone would accept many of these: it reads inf, nan and 0x1p3 as numbers, and takes
    // the leading 1 of "1e", "1e+" and "1e5x". The reader has to check the syntax of the whole
    // token. The digit that is not ASCII arrives as several bytes, none of which is a digit to the
    // reader.
    for (const char* token : {"inf", "-inf", "nan", "0x1p3", "1e", "1e+", ".", "+", "-", "e5",
                              "1..2", "1.2.3", "--1", "1e5x", "١", "0.5,"}) {
        const run_tp r = run_table(1, 1, 1, std::string("h\n0 0 ") + token + " 0\n");
        // Only the reason is searched for, because the rest of the message quotes the token and
        // differs from one to the next.
        EXPECT_NE(r.error.find("is not a number"), std::string::npos) << token << ": " << r.error;
        EXPECT_EQ(r.out, "") << token;
    }
}

// Gives `good` bytes, then fails as a broken disk would.
class failing_source_tp : public byte_source_tp {
public:
    // `good` must not be larger than the number of bytes, since read copies up to that position
    // without a further check.
    failing_source_tp(std::string bytes, std::size_t good) : bytes_mb{std::move(bytes)}, good_mb{good} {}
    std::size_t read(char* to, std::size_t size) override
    {
        // The error comes on the call after the last good byte, not on the call that delivers it.
        // Data that arrived before the fault is thus handed over first, as a real device would do.
        if (position_mb == good_mb)
            throw read_error_tp(EIO);
        // The last successful read may be short. For a nonzero size n is at least 1 here, because
        // the case of no good bytes left has already thrown.
        const std::size_t n = std::min(size, good_mb - position_mb);
        std::memcpy(to, bytes_mb.data() + position_mb, n);
        position_mb += n;
        return n;
    }
    // Nothing is taken back: the run with this source ends in an error, and the test looks only at
    // the output and the message.
    void give_back(std::size_t) override {}

private:
    std::string bytes_mb;
    std::size_t good_mb, position_mb = 0;
};

// Blocks 0 and 1 are complete before the read fails in block 2.
TEST(rcrdtable_table, read_error_keeps_the_completed_blocks)
{
    const std::string input = records({"1", "2", "3", "4", "5", "6"});
    // The good bytes end just before the fifth record, whose first number is 4 and whose value is
    // 5. Two blocks of two lines are therefore complete, with (1+2)/2 = 1.5 and (3+4)/2 = 3.5.
    failing_source_tp in(input, input.find("4 0.25 5"));
    string_sink_tp out;
    try {
        // Reads of 4 bytes spread the good part over many calls, so the failure comes long after
        // reading has begun.
        create_table(3, 2, 1, in, out, 4);
        ADD_FAILURE() << "no error";
    } catch (const read_error_tp& e) {
        EXPECT_STREQ(e.what(), "Reading standard input failed: Input/output error.");
    }
    // The finished blocks must reach the sink although an exception leaves create_table, so
    // pending output has to be written on the failure path too.
    EXPECT_EQ(out.text(), "1.5 \n3.5 \n");
}

// A sink that takes nothing.
class full_sink_tp : public byte_sink_tp {
public:
    void write(const char*, std::size_t size) override
    {
        // An empty write succeeds, so flushing a buffer with nothing in it does not count as a
        // full disk.
        if (size)
            throw write_error_tp(ENOSPC);
    }
};

TEST(rcrdtable_table, bad_record_and_full_disk_are_both_reported)
{
    // The first block, 1 and 2, is complete when the x in record 3 stops the run. Writing that
    // block then fails as well, and the second error must not replace the first: both go into one
    // exception, the cause first, with a line feed between them.
    memory_source_tp in(records({"1", "2", "x"}));
    full_sink_tp out;
    try {
        create_table(2, 2, 1, in, out);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Record 3 of 4 (number 3 of 4, line 4) cannot be read: \"x\" is not a number.\n"
                               "Writing standard output failed: No space left on device.");
    }
}

TEST(rcrdtable_table, line_array_errors_come_before_any_reading)
{
    // The input is valid, so the exception can only come from the size of the line.
    memory_source_tp in("h\n1 2 3 4\n");
    string_sink_tp out;
    // So many doubles exceed the max_size of a std::vector, which throws std::length_error before
    // it tries to allocate. The checks below show that this happens while the input is still
    // untouched, so another program could read it from the start.
    EXPECT_THROW(create_table(1, 1, std::numeric_limits<unsigned long>::max(), in, out),
                 std::length_error);
    EXPECT_EQ(in.position(), 0u);
    EXPECT_EQ(out.text(), "");
}

// The block size changes nothing: every boundary, down to one byte.
TEST(rcrdtable_table, block_size_is_invisible)
{
    std::vector<std::tuple<unsigned long, unsigned long, unsigned long, std::string>> inputs;
    // Leaves out the header of 3000000 characters, which would be slow to read one byte at a time.
    for (const table_row_tp& row : table_rows)
        if (row.input.size() < 10000)
            inputs.emplace_back(row.n_blocks, row.n_lines, row.n_c12s, row.input);
    // The limit lies between two rows: the token of 1048577 digits stays in, since its length
    // limit must not depend on the block size, and the 120001 records of about 1200000 bytes stay
    // out.
    for (const failure_row_tp& row : failure_rows)
        if (row.input.size() < 1'100'000)  // one token of 1 MiB, but not a million records
            inputs.emplace_back(row.n_blocks, row.n_lines, row.n_c12s, row.input);
    for (const auto& [n_blocks, n_lines, n_c12s, input] : inputs) {
        // The run with the default block size is the reference. Whether its results are right is
        // checked by the tests above; this one checks only that they stay the same.
        const run_tp whole = run_table(n_blocks, n_lines, n_c12s, input);
        // These small sizes put block boundaries inside numbers, between a carriage return and its
        // line feed, and within the first bytes that identify compressed input.
        for (std::size_t block : {1, 2, 3, 5, 8, 13}) {
            const run_tp r = run_table(n_blocks, n_lines, n_c12s, input, block);
            EXPECT_EQ(r.out, whole.out) << "block " << block << " input " << input;
            EXPECT_EQ(r.error, whole.error) << "block " << block << " input " << input;
            if (whole.error.empty()) {  // given back only after a complete run
                EXPECT_EQ(r.unread, whole.unread) << "block " << block << " input " << input;
            }
        }
    }
}

// ---- numbers in and out, against the C library ----

std::string hex(double v)
{
    // %a shows the exact value, so two doubles that differ in the last bit look different in a
    // failure message. The longest finite text, such as -0x1.fffffffffffffp+1023, has 24
    // characters and fits.
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Random doubles across all magnitudes, written in several forms.
std::vector<std::string> random_number_texts(std::size_t count)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 generator(1215);
    std::uniform_int_distribution<std::uint64_t> bits;
    const char* formats[] = {"%g", "%.17g", "%.3e", "%.10f", "%.0f", "%.25g", "%.1g"};
    std::vector<std::string> texts;
    // The longest texts come from the fixed formats: a double near 1.8e308 has 309 digits before
    // the point, and "%.10f" adds a point and ten more, with a possible sign.
    char text[512];
    while (texts.size() < count) {
        std::uint64_t b = bits(generator);
        double v;
        // Random bits make each exponent equally likely, which covers very large and very small
        // values; a uniform distribution over a range would hardly produce the small ones.
        // Infinities and NaNs also come up and are skipped next.
        std::memcpy(&v, &b, sizeof v);
        if (!std::isfinite(v))
            continue;
        // b >> 11 leaves 53 bits, the precision of a double, and the factor 2^-53 brings them into
        // [0, 1) without rounding. About a third of these values are then multiplied by 1000.
        if (texts.size() % 2)  // half of them in the range rcrd files hold
            v = std::ldexp(static_cast<double>(b >> 11), -53) * (b % 3 ? 1 : 1000);
        // The format follows the number of texts so far, modulo 7, and the kind of value follows
        // the same number modulo 2. As 7 is odd, each format meets both kinds. A rejected text
        // leaves the number as it is, so the next value is tried with the same format.
        std::snprintf(text, sizeof text, formats[texts.size() % std::size(formats)], v);
        if (std::isfinite(std::strtod(text, nullptr)))  // "%.1g" can round up past the largest
            texts.emplace_back(text);
    }
    return texts;
}

TEST(rcrdtable_numbers, conversion_equals_strtod)
{
    int failures = 0;
    for (const std::string& t : random_number_texts(200000)) {
        double fast = 0;
        const number_status_tp status = convert_number(t.data(), t.data() + t.size(), fast);
        const double reference = std::strtod(t.c_str(), nullptr);
        // The bytes are compared because == would take -0 and 0 for equal. Tiny negative values
        // written with "%.10f" do give -0.
        const bool same = status == number_status_tp::valid
                          && std::memcmp(&fast, &reference, sizeof fast) == 0;
        // Failures are counted only on a mismatch, and at most five are described, so that a
        // broken conversion does not print up to 200000 messages.
        if (!same && ++failures <= 5)
            ADD_FAILURE() << t << ": " << hex(fast) << " vs " << hex(reference);
        // The check without a conversion must accept the same texts, because numbers whose value
        // is not used are still refused when they are malformed.
        EXPECT_EQ(check_number(t.data(), t.data() + t.size()), number_status_tp::valid) << t;
    }
}

// The reader's buffer tier converts short numbers itself: the same bits.
TEST(rcrdtable_numbers, reader_values_equal_strtod)
{
    const std::vector<std::string> texts = random_number_texts(100000);
    std::string input = "header\n";
    // The text under test is the third number of its record; the 1, 2 and 4 around it would show
    // up as wrong values if the reader returned another column.
    for (const std::string& t : texts)
        input += "1 2 " + t + " 4\n";
    memory_source_tp in(input);
    record_reader_tp reader(in, "many");
    // Has to come before the first record, or the word "header" would be read as its first number.
    reader.skip_header();
    int failures = 0;
    for (const std::string& t : texts) {
        // Each call consumes one whole record and returns its third number, which keeps the reader
        // in step with the loop over the texts.
        const double v = reader.read_c12();
        const double reference = std::strtod(t.c_str(), nullptr);
        if (std::memcmp(&v, &reference, sizeof v) != 0 && ++failures <= 5)
            ADD_FAILURE() << t << ": " << hex(v) << " vs " << hex(reference);
    }
}

TEST(rcrdtable_numbers, output_digits_equal_the_stream_defaults)
{
    std::mt19937_64 generator(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    string_sink_tp sink;
    output_buffer_tp out(sink, 100);  // small: flushes on the way
    std::ostringstream expected;
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t b = bits(generator);
        double v;
        // Unlike in random_number_texts, NaNs are kept, so their printed form must match the
        // stream's as well.
        std::memcpy(&v, &b, sizeof v);
        // Every third value lies in [0, 1), scaled down by up to 2^-19, so that ordinary small
        // numbers are well represented beside the extreme ones.
        if (i % 3 == 0)
            v = std::ldexp(static_cast<double>(b >> 11), -53 - static_cast<int>(b % 20));
        // Replaces whatever was chosen above: i = 1000 and 3000 give plus infinity, i = 0 and 2000
        // give minus infinity.
        if (i % 1000 == 0)
            v = std::numeric_limits<double>::infinity() * (i % 2000 ? 1 : -1);
        out.put_value(v);
        expected << v << ' ';
        if (i % 10 == 9) {
            out.put_line_end();
            expected << '\n';
        }
    }
    // The end of the text may still be in the buffer; without this call the sink could lack its
    // last bytes and the comparison would fail.
    out.flush();
    EXPECT_TRUE(text_difference::same_text(expected.str(), sink.text()));
}

}  // namespace
