// The record reader and the averaging, driven from memory with counts and a
// block size drawn from the input's first four bytes. Checked against an
// independent plain reading of the same bytes: either the complete table and
// success, or the same failing record with its reason and only the blocks
// completed before it. The result must not depend on the block size.
#include "block-average.h"
#include "record-reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Strict decimal syntax, written out once more without any of the reader's code.
bool is_number(const std::string& t)
{
    std::size_t i = 0, digits = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    for (; i < t.size() && is_digit(t[i]); ++i)
        ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && is_digit(t[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        for (; i < t.size() && is_digit(t[i]); ++i)
            ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    return i == t.size();
}

// Above libFuzzer's default -max_len of 4096, so that no token here is too
// long, and far cheaper per run than the program's 1 MiB limit.
constexpr std::size_t max_token_size = 1 << 13;

struct expected_tp {
    std::string out;
    std::string error_start;  // empty: success
};

expected_tp plain_reading(unsigned long n_blocks, unsigned long n_lines, unsigned long n_c12s,
                          const std::string& input)
{
    std::vector<std::string> tokens;
    std::vector<std::size_t> starts;  // where each token begins in the input
    const std::size_t line_feed = input.find('\n');
    std::size_t i = line_feed == std::string::npos ? input.size() : line_feed + 1;
    const std::size_t needed = 4 * n_blocks * n_lines * n_c12s;
    while (tokens.size() < needed) {
        while (i < input.size() && is_space(input[i]))
            ++i;
        if (i == input.size())
            break;
        const std::size_t start = i;
        while (i < input.size() && !is_space(input[i]))
            ++i;
        tokens.push_back(input.substr(start, i - start));
        starts.push_back(start);
    }
    // Lines from 1, the header being line 1: the line of a byte, and the
    // line the input ends on.
    const auto line_of = [&input](std::size_t position) {
        return 1 + std::count(input.begin(), input.begin() + static_cast<long>(position), '\n');
    };
    const long last_line = std::count(input.begin(), input.end(), '\n')
                           + (input.empty() || input.back() != '\n' ? 1 : 0);
    expected_tp e;
    std::vector<double> line(n_c12s);
    std::size_t next = 0;
    const std::string total = std::to_string(needed / 4);
    for (unsigned long b = 0; b < n_blocks; ++b) {
        std::fill(line.begin(), line.end(), 0.0);
        for (unsigned long j = 0; j < n_lines; ++j)
            for (double& element : line) {
                double c12 = 0;
                for (int k = 1; k <= 4; ++k, ++next) {
                    const long line = next < tokens.size() ? line_of(starts[next]) : last_line;
                    const std::string prefix = "Record " + std::to_string(next / 4 + 1) + " of "
                                               + total + " (number " + std::to_string(k)
                                               + " of 4, line " + std::to_string(line)
                                               + ") cannot be read: ";
                    if (next >= tokens.size()) {
                        e.error_start = prefix + "the input ended.";
                        return e;
                    }
                    const std::string& t = tokens[next];
                    if (t.size() > max_token_size || !is_number(t)) {
                        e.error_start = prefix;
                        return e;
                    }
                    errno = 0;
                    const double v = std::strtod(t.c_str(), nullptr);
                    if (errno == ERANGE && std::isinf(v)) {
                        e.error_start = prefix;
                        return e;
                    }
                    if (k == 3)
                        c12 = v;
                }
                element += c12;
            }
        char text[64];
        std::string block_text;
        for (std::size_t k = 0; k < line.size(); ++k) {
            const double average = line[k] / static_cast<double>(n_lines);
            if (!std::isfinite(average)) {
                e.error_start = "Block " + std::to_string(b + 1) + ", value "
                                + std::to_string(k + 1) + ": the average is beyond the range of double.";
                return e;
            }
            std::snprintf(text, sizeof text, "%g ", average);
            block_text += text;
        }
        e.out += block_text + '\n';
    }
    return e;
}

struct actual_tp {
    std::string out, error;
};

actual_tp run(unsigned long n_blocks, unsigned long n_lines, unsigned long n_c12s,
              const std::string& input, std::size_t block_size)
{
    memory_source_tp in(input);
    string_sink_tp out;
    actual_tp a;
    try {
        create_table(n_blocks, n_lines, n_c12s, in, out, block_size, max_token_size);
    } catch (const unreadable_record_error_tp& e) {
        a.error = e.what();
    } catch (const average_range_error_tp& e) {
        a.error = e.what();
    }
    a.out = out.text();
    return a;
}

// Shows what was expected and what came, then stops the run.
[[noreturn]] void stop(const char* what, const std::string& expected_out,
                       const std::string& expected_error, const std::string& actual_out,
                       const std::string& actual_error)
{
    std::fprintf(stderr,
                 "record-table-fuzz: %s\nexpected output:\n%s\nexpected error: %s\n"
                 "actual output:\n%s\nactual error: %s\n",
                 what, expected_out.c_str(), expected_error.c_str(), actual_out.c_str(),
                 actual_error.c_str());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const unsigned long n_blocks = 1 + data[0] % 4;
    const unsigned long n_lines = 1 + data[1] % 4;
    const unsigned long n_c12s = 1 + data[2] % 8;
    const std::size_t block_size = 1 + data[3] % 16;
    const std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);

    const actual_tp small = run(n_blocks, n_lines, n_c12s, input, block_size);
    // Larger than any input libFuzzer makes here (-max_len 4096 by default),
    // so the whole input is one block, and cheaper to allocate than the default.
    const actual_tp large = run(n_blocks, n_lines, n_c12s, input, std::size_t{1} << 16);
    if (small.out != large.out || small.error != large.error)
        stop("the block size changed the result", large.out, large.error, small.out, small.error);
    const expected_tp e = plain_reading(n_blocks, n_lines, n_c12s, input);
    if (large.out != e.out
        || e.error_start.empty() != large.error.empty()
        || large.error.compare(0, e.error_start.size(), e.error_start) != 0)
        stop("the result differs from the plain reading", e.out, e.error_start + "...",
             large.out, large.error);
    return 0;
}
