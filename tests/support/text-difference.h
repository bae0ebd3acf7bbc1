// Two program outputs compared line by line: a difference is named by its
// line, the value's index in that line, both texts and, where both read as
// numbers, both values in hexadecimal floating point.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace text_difference {

inline std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    return w;
}

// The value of a word in %a, or the word again where it is not a number.
inline std::string in_hex(const std::string& word)
{
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0')
        return "(not a number)";
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

inline ::testing::AssertionResult same_text(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    std::istringstream e(expected), a(actual);
    std::string e_line, a_line;
    for (int line = 1;; ++line) {
        const bool has_e = static_cast<bool>(std::getline(e, e_line));
        const bool has_a = static_cast<bool>(std::getline(a, a_line));
        if (!has_e && !has_a)
            return ::testing::AssertionFailure()
                   << "the texts differ only in their last line end (" << expected.size()
                   << " and " << actual.size() << " bytes)";
        if (has_e && has_a && e_line == a_line)
            continue;
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "line " << line << " differs";
        if (!has_e || !has_a)
            return failure << ":\n  expected: " << (has_e ? e_line : "(end of text)")
                           << "\n  actual:   " << (has_a ? a_line : "(end of text)");
        const std::vector<std::string> ew = words(e_line), aw = words(a_line);
        std::size_t i = 0;
        while (i < ew.size() && i < aw.size() && ew[i] == aw[i])
            ++i;
        if (i < ew.size() && i < aw.size())
            failure << " at value " << i << ": expected " << ew[i] << " = " << in_hex(ew[i])
                    << ", actual " << aw[i] << " = " << in_hex(aw[i]);
        else
            failure << " (" << ew.size() << " values expected, " << aw.size() << " found)";
        return failure << "\n  expected: " << e_line << "\n  actual:   " << a_line;
    }
}

}  // namespace text_difference
