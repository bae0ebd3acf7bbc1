// The reader's index tier: the masks every path makes, the
// check and conversion of short numbers (signs and exponents included), and whole runs on the index tier against
// a plain reading of the same bytes and against strtod, value by value.
#include "rcrdtable/table/block-average.h"
#include "rcrdtable/read/index/byte-index.h"
#include "rcrdtable/read/digit-words.h"
#include "rcrdtable/read/mask-rules.h"
#include "rcrdtable/read/number-syntax.h"
#include "rcrdtable/read/short-numbers.h"
#include "tests/rcrdtable/plain-record-reading.h"
#include "rcrdtable/read/record-reader.h"

#include "tests/support/simd-paths.h"
#include "tests/support/text-difference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::string hex(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// ---- the masks ----

// The classes written out once more, a byte at a time.
word_classes_tp reference_classes(const char* word)
{
    word_classes_tp c{0, 0, 0, 0};
    for (unsigned i = 0; i < index_word_size; ++i) {
        const auto b = static_cast<unsigned char>(word[i]);
        const bool white = b == ' ' || (b >= '\t' && b <= '\r');
        const bool point = b == '.';
        const bool sign = b == '+' || b == '-';
        const bool mark = b == 'e' || b == 'E';
        const bool digit = b >= '0' && b <= '9';
        const bool alien = !white && !point && !sign && !mark && !digit;
        c.white_mb |= std::uint64_t{white} << i;
        c.point_mb |= std::uint64_t{point || alien} << i;
        c.mark_mb |= std::uint64_t{mark} << i;
        c.other_mb |= std::uint64_t{!white && !point && !digit} << i;
    }
    return c;
}

// Every byte value at every place of a word (byte i of word w is w + i),
// then words of number text, then line feeds alone (as many as the counters
// of a run of words can take, and more).
std::string index_test_bytes()
{
    std::string bytes;
    for (unsigned w = 0; w < 256; ++w)
        for (unsigned i = 0; i < index_word_size; ++i)
            bytes.push_back(static_cast<char>((w + i) % 256));
    const char alphabet[] = " \t\n\r\v\f.0123456789eE+-x\x80\xff";
    std::mt19937 generator(64);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);  // the NUL too
    for (int k = 0; k < 300 * 64; ++k)
        bytes.push_back(alphabet[pick(generator)]);
    bytes.append(200 * index_word_size, '\n');
    return bytes;
}

class byte_index_test : public ::testing::TestWithParam<simd_path_tp> {};

TEST_P(byte_index_test, masks_and_line_feeds_byte_for_byte)
{
    SKIP_UNLESS_SUPPORTED(GetParam());
    const std::string bytes = index_test_bytes();
    const std::size_t n_words = bytes.size() / index_word_size;
    std::vector<std::uint64_t> white(n_words), point(n_words), mark(n_words), other(n_words);
    // Runs of several lengths, so that the line feed counters are summed at
    // every point of their run of words.
    std::size_t first = 0, line_feeds = 0, run = 1;
    for (; first < n_words; first += run, run = run * 2 + 1) {
        run = std::min(run, n_words - first);
        line_feeds += classify_words_for(GetParam())(
            bytes.data() + first * index_word_size, run,
            {white.data() + first, point.data() + first, mark.data() + first, other.data() + first});
    }
    int failures = 0;
    for (std::size_t w = 0; w < n_words && failures < 5; ++w) {
        const word_classes_tp expected = reference_classes(bytes.data() + w * index_word_size);
        const std::uint64_t got[] = {white[w], point[w], mark[w], other[w]};
        const std::uint64_t want[] = {expected.white_mb, expected.point_mb, expected.mark_mb,
                                      expected.other_mb};
        const char* names[] = {"white", "point", "mark", "other"};
        for (int m = 0; m < 4; ++m)
            if (got[m] != want[m] && ++failures <= 5)
                ADD_FAILURE() << "word " << w << ", " << names[m] << std::hex << ": " << got[m]
                              << " expected " << want[m];
    }
    EXPECT_EQ(line_feeds, static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
}

INSTANTIATE_TEST_SUITE_P(paths, byte_index_test, all_simd_paths, simd_path_test_name);

// ---- short numbers ----

// The masks of a window of text (shorter than 64 bytes), made a byte at a time.
struct window_tp {
    std::uint64_t white, point, sign, mark, range;
};

window_tp window_of(const std::string& text, std::size_t range_size)
{
    char word[index_word_size];
    std::memset(word, ' ', sizeof word);
    std::memcpy(word, text.data(), text.size());
    const word_classes_tp c = reference_classes(word);
    return {c.white_mb, points_of(c.point_mb, c.other_mb), signs_of(c.point_mb, c.mark_mb, c.other_mb),
            c.mark_mb, (std::uint64_t{1} << range_size) - 1};
}

struct short_numbers_row_tp {
    const char* text;
    std::size_t range;  // bytes of the window that the tokens fill
    bool numbers;
};

const short_numbers_row_tp short_numbers_rows[] = {
    {"1 2.5 .5 5.", 11, true},
    {"0.001 0.847434 0.5 0.763775", 27, true},
    {"1.5\n.25\t3. 0", 12, true},
    {"0", 1, true},
    {"-1 +2.5 -.5 +5.", 15, true},
    {"1e5 1E5 1e+05 1e-05", 19, true},
    {"1.00001e+06 1.50947e-05 0.5 -0.72574", 36, true},
    {"5.e3 .5e-3 -.5E+3 +5.E3", 23, true},
    {"-0 +0 -0.0 0e0", 14, true},
    {"1e99 1e-99", 10, true},
    {"1.2.3", 5, false},
    {".", 1, false},
    {"1 . 2", 5, false},
    {"..5", 3, false},
    {"5..", 3, false},
    {".5.", 3, false},
    {"12.34.56 7", 10, false},
    {"1.2 3 4.5.6", 11, false},  // the fault in a later token
    {"1 2 3 4 ..", 7, true},     // what lies beyond the tokens is not theirs
    {"1 2 3 4.5.", 7, true},
    {"1 2 3 4 --1", 7, true},
    // signs
    {"-", 1, false},
    {"+", 1, false},
    {"--1", 3, false},
    {"+-1", 3, false},
    {"1-", 2, false},
    {"1-2", 3, false},
    {"1.5-", 4, false},
    {"-.", 2, false},
    {"+.e5", 4, false},
    {"-e5", 3, false},
    {"1e5-", 4, false},
    {"1e-5-", 5, false},
    {"1e--5", 5, false},
    // exponents
    {"e5", 2, false},
    {"E", 1, false},
    {".e5", 3, false},
    {"1e", 2, false},
    {"1e+", 3, false},
    {"1e-", 3, false},
    {"1ee5", 4, false},
    {"1e5e5", 5, false},
    {"1e5.5", 5, false},
    {"1e.5", 4, false},
    {"1e+.5", 5, false},
    {"1.5e5.", 6, false},
    {"1e5 2 3 4e", 10, false},
    {"1 2 3 4", 7, true},
    // three exponent digits are left to the buffer and token tiers, which checks the range
    {"1e123", 5, false},
    {"1e-308", 6, false},
    {"1e+005", 6, false},
    {"1e05 1e-05", 10, true},
};

TEST(short_numbers, only_the_syntax_of_a_number_passes)
{
    for (const short_numbers_row_tp& row : short_numbers_rows) {
        const window_tp w = window_of(row.text, row.range);
        EXPECT_EQ(are_short_numbers(w.white, w.point, w.sign, w.mark, w.range), row.numbers)
            << '"' << row.text << '"';
        // printf's form passes no more than that.
        if (are_printf_form_numbers(w.white, w.point, w.sign, w.mark, w.range)) {
            EXPECT_TRUE(row.numbers) << '"' << row.text << "\" in printf's form";
        }
    }
}

// Whole records: printf's form takes the exponents a simulator writes, and
// leaves the rest to are_short_numbers.
TEST(short_numbers, printf_form_of_whole_records)
{
    const short_numbers_row_tp rows[] = {
        {"1.00001e+06 1.50947e-05 0.5 -0.72574", 36, true},
        {"1e+05 1E-05 -.5E+03 +5.e-99", 27, true},
        {"998900 0.134364 0.5 1.09217", 27, true},
        {"-1 +2.5 -.5 +5.", 15, true},
        {"1e5 2 3 4", 9, false},
        {"1 2 3 4e+5", 10, false},
        {"1 2 3 4e+005", 12, false},
        {"1 2 3 4e-", 9, false},
        {"1 2 3 4e", 8, false},
        {"1 2 3 4e+05.", 12, false},
        {"1 2 3 4e+0e+05", 14, false},
        {"1 2 3 +e+05", 11, false},
        {"1 2.5.5e+05 3 4", 15, false},
    };
    for (const short_numbers_row_tp& row : rows) {
        const window_tp w = window_of(row.text, row.range);
        EXPECT_EQ(are_printf_form_numbers(w.white, w.point, w.sign, w.mark, w.range), row.numbers)
            << '"' << row.text << '"';
    }
}

// Every text of up to six bytes from the alphabet of numbers, as one
// token: the masks pass it exactly when it is a number (the plain reading's
// grammar) with at most two exponent digits, and the rules of printf's form
// exactly when its exponent, if any, has a sign and two digits.
TEST(short_numbers, every_short_text_against_the_grammar)
{
    const std::string alphabet = "0.+-eE";
    int failures = 0;
    for (std::size_t length = 1; length <= 6; ++length) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < length; ++i)
            count *= alphabet.size();
        for (std::size_t code = 0; code < count; ++code) {
            std::string token;
            for (std::size_t c = code, i = 0; i < length; ++i, c /= alphabet.size())
                token += alphabet[c % alphabet.size()];
            const std::size_t mark = token.find_first_of("eE");
            const std::size_t exponent_digits =
                mark == std::string::npos
                    ? 0
                    : token.size() - mark - 1
                          - (mark + 1 < token.size() && (token[mark + 1] == '+' || token[mark + 1] == '-'));
            const bool expected = plain_reading::is_number(token) && exponent_digits <= 2;
            // printf's exponent: a mark, a sign and two digits.
            const bool printf_form =
                expected
                && (mark == std::string::npos
                    || (exponent_digits == 2 && (token[mark + 1] == '+' || token[mark + 1] == '-')));
            const window_tp w = window_of(token, length);
            if (are_short_numbers(w.white, w.point, w.sign, w.mark, w.range) != expected
                && ++failures <= 5)
                ADD_FAILURE() << '"' << token << "\" expected " << expected;
            if (are_printf_form_numbers(w.white, w.point, w.sign, w.mark, w.range) != printf_form
                && ++failures <= 5)
                ADD_FAILURE() << '"' << token << "\" in printf's form: expected " << printf_form;
        }
    }
}

TEST(short_numbers, eight_digits_at_once)
{
    std::mt19937_64 generator(8);
    for (int k = 0; k < 100000; ++k) {
        const std::uint64_t n = generator() % 100000000;
        char text[9];
        std::snprintf(text, sizeof text, "%08llu", static_cast<unsigned long long>(n));
        std::uint64_t bytes;
        std::memcpy(&bytes, text, sizeof bytes);
        ASSERT_EQ(eight_digits_value(bytes), n) << text;
    }
}

// Every split of up to ten digits before the point and eighteen after, with
// and without one, of random digits, leading zeros and nines: what the index tier
// settles equals strtod bit for bit, and it settles every number of at most
// eight digits before the point and sixteen in all whose mantissa is at
// most 2^53.
TEST(plain_decimals, values_equal_strtod)
{
    std::mt19937_64 generator(53);
    int failures = 0, settled = 0;
    const auto check = [&](const std::string& token) {
        const std::size_t point = std::min(token.find('.'), token.size());
        const std::size_t fraction = point < token.size() ? token.size() - point - 1 : 0;
        std::string digits = token;
        if (point < token.size())
            digits.erase(point, 1);
        if (digits.empty())
            return;
        // Junk after the token, as in a buffer: the index tier reads 16 bytes past the point.
        const std::string text = token + " 7.5 9 1.25 33 6.0625 4\n";
        double value = 0;
        const bool done = plain_decimal_value(text.data(), static_cast<unsigned>(token.size()),
                                              static_cast<unsigned>(point), value);
        const bool in_reach = point <= 8 && point + fraction <= 16
                              && std::strtoull(digits.c_str(), nullptr, 10) <= (1ULL << 53);
        const double reference = std::strtod(token.c_str(), nullptr);
        if ((done != in_reach || (done && std::memcmp(&value, &reference, sizeof value) != 0))
            && ++failures <= 5)
            ADD_FAILURE() << token << ": settled " << done << ", " << hex(value) << " vs "
                          << hex(reference);
        settled += done;
    };
    const std::string fills[] = {"0", "9", "random"};
    for (int integer = 0; integer <= 10; ++integer)
        for (int fraction = 0; fraction <= 18; ++fraction)
            for (const std::string& fill : fills)
                for (int repeat = 0; repeat < 20; ++repeat) {
                    const auto digit = [&] {
                        return fill == "random" ? static_cast<char>('0' + generator() % 10) : fill[0];
                    };
                    std::string token;
                    for (int i = 0; i < integer; ++i)
                        token += digit();
                    const std::string whole = token;
                    token += '.';
                    for (int i = 0; i < fraction; ++i)
                        token += digit();
                    check(token);
                    if (fraction == 0)
                        check(whole);
                }
    for (const char* edge : {"90071992.54740992", "90071992.54740993", "9007199254740992",
                             ".9007199254740992", ".9007199254740993", "00000000.00000001",
                             "99999999.99999999", "0.000123456", "0.5", "5.", ".5"})
        check(edge);
    EXPECT_GT(settled, 1000);
}

// ---- whole runs on the index tier ----

// A token of one of the shapes rcrd streams hold, mostly plain decimals,
// sometimes another form, rarely no number at all.
std::string random_token(std::mt19937_64& generator)
{
    const auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + generator() % 10);
        return s;
    };
    const int shape = static_cast<int>(generator() % 100);
    if (shape < 60)
        return digits(1 + generator() % 3) + "." + digits(generator() % 9);
    if (shape < 68)
        return "0." + std::string(generator() % 4, '0') + digits(1 + generator() % 6);
    if (shape < 72)
        return digits(1 + generator() % 9);
    if (shape < 75)
        return "." + digits(1 + generator() % 8);
    if (shape < 78)
        return digits(1 + generator() % 8) + ".";
    if (shape < 82)
        return digits(9 + generator() % 12) + "." + digits(generator() % 12);
    if (shape < 86)
        return digits(1) + "." + digits(5) + "e-" + digits(2);
    if (shape < 88)
        return (generator() % 2 ? "-" : "") + digits(1) + "." + digits(generator() % 6) + "e+"
               + digits(2);
    if (shape < 92)
        return (generator() % 2 ? "-" : "+") + digits(1) + "." + digits(4);
    if (shape < 95)
        return std::string(generator() % 2 ? "-" : "") + (generator() % 2 ? "1e" : "1E")
               + (generator() % 2 ? "" : "-") + digits(1 + generator() % 3);  // at times beyond double
    const char* faults[] = {".", "1.2.3", "x", "1e", "--1", "..5", "5..", "0x1", "\x01", "1.5\xff",
                            "1e5e5", "+", "1-2", "e5", "1e+", "-.e1", "1e5.5", "inf", "nan"};
    return faults[generator() % std::size(faults)];
}

std::string random_white(std::mt19937_64& generator)
{
    const char* spaces[] = {" ", " ", " ", "\n", "\t", "\r\n", "  ", "\v", "\f", "\n\n",
                            "                                    "};
    std::string s = spaces[generator() % std::size(spaces)];
    if (generator() % 8 == 0)
        s += spaces[generator() % std::size(spaces)];
    return s;
}

// A number within the range of double.
bool is_readable(const std::string& token)
{
    return plain_reading::is_number(token) && !std::isinf(std::strtod(token.c_str(), nullptr));
}

// A header and `n_tokens` tokens; with `faults` false, only readable numbers.
std::string random_stream(std::mt19937_64& generator, std::size_t n_tokens, bool faults)
{
    std::string s = "# t c_1_tilde_absq c_1_absq g_1\n";
    for (std::size_t k = 0; k < n_tokens; ++k) {
        std::string token = random_token(generator);
        while (!faults && !is_readable(token))
            token = random_token(generator);
        s += token + random_white(generator);
    }
    return s;
}

struct run_tp {
    std::string out, error;
};

run_tp run_table(unsigned long n_blocks, unsigned long n_lines, unsigned long n_c12s,
                 const std::string& input, std::size_t block_size, simd_path_tp path)
{
    memory_source_tp in(input);
    string_sink_tp out;
    run_tp r;
    try {
        create_table(n_blocks, n_lines, n_c12s, in, out, block_size,
                     record_reader_tp::default_max_token_size, path);
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    r.out = out.text();
    return r;
}

class index_tier_test : public ::testing::TestWithParam<simd_path_tp> {};

// Tables and messages (line numbers included) as the plain reading has them,
// whatever the block size: from blocks that cut almost every record (off the index
// tier) to one block for the whole input.
TEST_P(index_tier_test, tables_and_failures_equal_the_plain_reading)
{
    SKIP_UNLESS_SUPPORTED(GetParam());
    std::mt19937_64 generator(2024);
    for (int stream = 0; stream < 300; ++stream) {
        const unsigned long n_c12s = 1 + generator() % 7, n_lines = 1 + generator() % 5;
        const unsigned long n_blocks = 1 + generator() % 6;
        const std::size_t n_tokens = 4 * n_blocks * n_lines * n_c12s + generator() % 9 - 4;
        const std::string input = random_stream(generator, n_tokens, stream % 3 == 0);
        const plain_reading::expected_tp e = plain_reading::table(
            n_blocks, n_lines, n_c12s, input, record_reader_tp::default_max_token_size);
        const run_tp whole = run_table(n_blocks, n_lines, n_c12s, input,
                                       record_reader_tp::default_block_size, GetParam());
        ASSERT_TRUE(text_difference::same_text(e.out, whole.out)) << "stream " << stream;
        ASSERT_EQ(whole.error.compare(0, e.error_start.size(), e.error_start), 0)
            << "stream " << stream << ": " << whole.error << "\nexpected " << e.error_start;
        ASSERT_EQ(whole.error.empty(), e.error_start.empty()) << whole.error;
        for (std::size_t block : {7, 63, 64, 100, 4096}) {
            const run_tp r = run_table(n_blocks, n_lines, n_c12s, input, block, GetParam());
            ASSERT_EQ(r.out, whole.out) << "stream " << stream << ", block " << block;
            ASSERT_EQ(r.error, whole.error) << "stream " << stream << ", block " << block;
        }
    }
}

// A stream of about 3 MB, so that the index tier crosses read blocks and the
// line feeds moved out of the buffer come from the index: a fault near the
// end is named on its line.
TEST_P(index_tier_test, a_fault_after_many_blocks_names_its_line)
{
    SKIP_UNLESS_SUPPORTED(GetParam());
    std::mt19937_64 generator(3);
    std::string input = random_stream(generator, 400000, false);
    input += "1 2 x 4\n";
    const unsigned long n_c12s = 100001;
    const plain_reading::expected_tp e =
        plain_reading::table(1, 1, n_c12s, input, record_reader_tp::default_max_token_size);
    ASSERT_FALSE(e.error_start.empty());
    for (std::size_t block : {std::size_t{4096}, record_reader_tp::default_block_size}) {
        const run_tp r = run_table(1, 1, n_c12s, input, block, GetParam());
        EXPECT_EQ(r.error.compare(0, e.error_start.size(), e.error_start), 0)
            << r.error << "\nexpected " << e.error_start;
    }
}

// The values themselves, not only their six digits in the table: records
// laid out at every distance from the window's end, the third number of
// every form, each value bit for bit as strtod reads it.
TEST_P(index_tier_test, every_value_equals_strtod)
{
    SKIP_UNLESS_SUPPORTED(GetParam());
    std::mt19937_64 generator(17);
    std::vector<std::string> thirds;
    std::string input = "header\n";
    for (int k = 0; k < 200000; ++k) {
        std::string third = random_token(generator);
        while (!is_readable(third))
            third = random_token(generator);
        thirds.push_back(third);
        // Records of 7 to over 64 bytes, white space of every kind.
        input += "0.5" + random_white(generator)
                 + std::string(k % 29, ' ') + "1" + random_white(generator) + third
                 + random_white(generator) + "2.25" + random_white(generator);
    }
    memory_source_tp in(input);
    record_reader_tp reader(in, "many", record_reader_tp::default_block_size,
                            record_reader_tp::default_max_token_size, GetParam());
    reader.skip_header();
    std::vector<double> values(thirds.size(), 0.0);
    // A line of values at a time, as the table reads them; then one by one.
    reader.add_c12s(values.data(), values.size() / 2);
    for (std::size_t k = values.size() / 2; k < values.size(); ++k)
        values[k] = reader.read_c12();
    int failures = 0;
    for (std::size_t k = 0; k < thirds.size(); ++k) {
        const double reference = std::strtod(thirds[k].c_str(), nullptr);
        // 0.0 + v is v, but for -0.0, which becomes +0.0.
        const double expected = k < values.size() / 2 ? 0.0 + reference : reference;
        if (std::memcmp(&values[k], &expected, sizeof expected) != 0 && ++failures <= 5)
            ADD_FAILURE() << "record " << k + 1 << ", " << thirds[k] << ": " << hex(values[k])
                          << " vs " << hex(expected);
    }
}

// The index tier takes every record written as the simulator writes them (six
// significant digits, one record a line) that lies wholly in a read block:
// t past 10^6 in exponent form, squared amplitudes down to 10^-9 (exponent
// form below 10^-4), g_1 signed; so an index tier that silently stops taking signs
// or exponents fails here.
TEST_P(index_tier_test, records_as_the_simulator_writes_them_stay_on_the_index_tier)
{
    SKIP_UNLESS_SUPPORTED(GetParam());
    std::mt19937_64 generator(6);
    std::uniform_real_distribution<double> uniform;
    std::normal_distribution<double> normal;
    std::string input = "# t c_1_tilde_absq c_1_absq g_1\n";
    const int n_records = 20000;  // about 800 KB: one block
    char text[128];
    int signed_records = 0, exponent_records = 0;
    for (int k = 1; k <= n_records; ++k) {
        const auto amplitude = [&] {
            return k % 7 == 0 ? std::pow(10.0, -9 + 5 * uniform(generator)) : uniform(generator);
        };
        const double t = 0.001 * (999000000 + 100 * k);  // passes 10^6 halfway
        std::snprintf(text, sizeof text, "%g %g %g %g\n", t, amplitude(), amplitude(),
                      normal(generator));
        input += text;
        signed_records += std::strchr(text, '-') != nullptr;
        exponent_records += std::strchr(text, 'e') != nullptr;
    }
    ASSERT_GT(signed_records, n_records / 3);
    ASSERT_GT(exponent_records, n_records / 3);
    memory_source_tp in(input);
    record_reader_tp reader(in, "many", record_reader_tp::default_block_size,
                            record_reader_tp::default_max_token_size, GetParam());
    reader.skip_header();
    std::vector<double> line(n_records, 0.0);
    reader.add_c12s(line.data(), line.size());
    EXPECT_EQ(reader.records_read(), static_cast<unsigned long long>(n_records));
    EXPECT_EQ(reader.records_read_on_index(), reader.records_read());
}

// Third numbers of every sign, mantissa split and exponent, one record
// each: every value equals strtod bit for bit, and the index tier settles exactly
// those in its reach (at most eight digits before the point and sixteen in
// all, a mantissa of at most 2^53, one or two exponent digits, a power of
// ten from 10^-22 to 10^22 once the point is taken out).
TEST_P(index_tier_test, signed_and_exponent_values_equal_strtod)
{
    SKIP_UNLESS_SUPPORTED(GetParam());
    std::mt19937_64 generator(99);
    struct case_tp {
        std::string token;
        bool in_reach;
    };
    std::vector<case_tp> cases;
    const auto digits = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += static_cast<char>('0' + generator() % 10);
        return t;
    };
    const char* signs[] = {"", "+", "-"};
    const char* marks[] = {"e", "E"};
    for (int integer = 0; integer <= 9; ++integer)
        for (int fraction = 0; fraction <= 9; ++fraction) {
            if (integer + fraction == 0)
                continue;
            for (int exponent = -40; exponent <= 40; ++exponent)
                for (int form = 0; form < 3; ++form) {
                    const std::string mantissa_int = digits(integer), mantissa_fraction = digits(fraction);
                    std::string token = signs[generator() % 3] + mantissa_int;
                    if (fraction > 0 || generator() % 2)
                        token += "." + mantissa_fraction;
                    bool in_reach = integer <= 8 && integer + fraction <= 16
                                    && std::strtoull((mantissa_int + mantissa_fraction).c_str(),
                                                     nullptr, 10) <= (1ULL << 53);
                    if (form > 0 || exponent != 0) {
                        char e[16];
                        // One or two digits, the sign written or not; a third
                        // digit (a leading zero) leaves the index tier.
                        std::snprintf(e, sizeof e, form == 2 ? "%+03d" : exponent < 0 ? "%d" : "%+d",
                                      exponent);
                        token += marks[generator() % 2] + std::string(e);
                        const std::size_t exponent_digits = std::strlen(e) - (e[0] == '+' || e[0] == '-');
                        in_reach = in_reach && exponent_digits <= 2;
                    }
                    const int power = exponent - fraction;
                    in_reach = in_reach && power >= -22 && power <= 22;
                    cases.push_back({token, in_reach});
                }
        }
    std::string input = "header\n";
    for (const case_tp& c : cases)
        input += "-1.5e+06 2 " + c.token + " -3e-05\n";
    memory_source_tp in(input);
    record_reader_tp reader(in, "many", record_reader_tp::default_block_size,
                            record_reader_tp::default_max_token_size, GetParam());
    reader.skip_header();
    int failures = 0, settled = 0;
    for (const case_tp& c : cases) {
        const unsigned long long read_before = reader.records_read_on_index();
        const double value = reader.read_c12();
        const double reference = std::strtod(c.token.c_str(), nullptr);
        const bool on_index = reader.records_read_on_index() > read_before;
        if ((std::memcmp(&value, &reference, sizeof value) != 0 || on_index != c.in_reach)
            && ++failures <= 5)
            ADD_FAILURE() << c.token << ": " << hex(value) << " vs " << hex(reference)
                          << ", on the index tier " << on_index << ", in reach " << c.in_reach;
        settled += on_index;
    }
    EXPECT_GT(settled, 10000);
}

INSTANTIATE_TEST_SUITE_P(paths, index_tier_test, all_simd_paths, simd_path_test_name);

}  // namespace
