// The record table as a plain reading computes it: every token split off
// and checked with its own code, no buffer, no index tier. The reference of
// the fuzz target and of the reader's tests.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace plain_reading {

inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Strict decimal syntax, written out once more without any of the reader's code.
inline bool is_number(const std::string& t)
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

struct expected_tp {
    std::string out;
    std::string error_start;  // empty: success
};

// The output, and the start of the error message (up to the reason for a
// token, whole for the others), of a run over `input` with these counts.
inline expected_tp table(unsigned long n_blocks, unsigned long n_lines, unsigned long n_c12s,
                         const std::string& input, std::size_t max_token_size)
{
    // Lines count from 1, the header being line 1.
    std::vector<std::string> tokens;
    std::vector<long> token_lines;  // the line on which each token starts
    const std::size_t line_feed = input.find('\n');
    std::size_t i = line_feed == std::string::npos ? input.size() : line_feed + 1;
    long line_now = 2;
    const std::size_t needed = 4 * n_blocks * n_lines * n_c12s;
    while (tokens.size() < needed) {
        for (; i < input.size() && is_space(input[i]); ++i)
            line_now += input[i] == '\n';
        if (i == input.size())
            break;
        const std::size_t start = i;
        while (i < input.size() && !is_space(input[i]))
            ++i;
        tokens.push_back(input.substr(start, i - start));
        token_lines.push_back(line_now);
    }
    // The line the input ends on.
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
                    const long line = next < tokens.size() ? token_lines[next] : last_line;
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

}  // namespace plain_reading
