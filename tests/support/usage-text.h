// rcrdtable's usage text as a user sees it after "Usage: " and the program
// name, line by line, each line ended by a line feed: 17 lines, 948 characters.
#pragma once

#include <string>

namespace usage_text {

inline const char* const lines[] = {
    " n_blocks n_lines_per_block \\\\",
    "       n_c12s_per_line < data.rcrd > data.table",
    "",
    "The result of the program is described by the following algorithm:",
    "1. \"n_blocks\"*\"n_lines_per_block\"*\"n_c12s_per_line\" subsequent values of",
    "   |c_1|^2 from a Qavrin rcrd file are read from standard input.",
    "2. The values of |c_1|^2 are subdivided into \"n_blocks\" subsequent blocks.",
    "3. Each block is condensed into a so called averaged line as follows:",
    "3.a. The block is subdivided into \"n_lines_per_block\" sub blocks, called",
    "     lines.",
    "3.b. The corresponding values in each line are added. E.g. the first value in",
    "     line 1, the first value in line 2, ..., and the first value in line",
    "     \"n_lines_per_block\" are added.",
    "3.c. The sums are divided by \"n_lines_per_block\". The result is stored into",
    "     the averaged line.",
    "4. The values in each averaged line are output to standard output. They are",
    "   separated by blanks. The averaged lines are separated by newlines.",
};

inline std::string after_name()
{
    std::string text;
    for (const char* line : lines)
        text.append(line).push_back('\n');
    return text;
}

}  // namespace usage_text
