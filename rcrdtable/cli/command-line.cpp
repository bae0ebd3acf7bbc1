/*
 * Turns the three command-line arguments into counts and hands them to the overload of
 * create_table that takes numbers. Each argument goes through to_count, which folds every refusal
 * into 0, and then to_count_or_throw, which turns that 0 into the exception type of the argument
 * at hand. The exceptions carry their whole message, so a caller only has to print what().
 */
#include "rcrdtable/cli/command-line.h"

#include "rcrdtable/table/block-average.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// Follows "Usage: " and the program name.
const char usage_text[] =
    " n_blocks n_lines_per_block \\\\\n"
    "       n_c12s_per_line < data.rcrd > data.table\n"
    "\n"
    "The result of the program is described by the following algorithm:\n"
    "1. \"n_blocks\"*\"n_lines_per_block\"*\"n_c12s_per_line\" subsequent values of\n"
    "   |c_1|^2 from a Qavrin rcrd file are read from standard input.\n"
    "2. The values of |c_1|^2 are subdivided into \"n_blocks\" subsequent blocks.\n"
    "3. Each block is condensed into a so called averaged line as follows:\n"
    "3.a. The block is subdivided into \"n_lines_per_block\" sub blocks, called\n"
    "     lines.\n"
    "3.b. The corresponding values in each line are added. E.g. the first value in\n"
    "     line 1, the first value in line 2, ..., and the first value in line\n"
    "     \"n_lines_per_block\" are added.\n"
    "3.c. The sums are divided by \"n_lines_per_block\". The result is stored into\n"
    "     the averaged line.\n"
    "4. The values in each averaged line are output to standard output. They are\n"
    "   separated by blanks. The averaged lines are separated by newlines.\n";

// The count, or 0 for any text that is not wholly a count of at least 1.
unsigned long to_count(const std::string& text)
{
    const char* begin = text.c_str();
    const char* p = begin;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // strtoul skips white space before it takes a sign, so the minus is looked for past the
    // blanks: " -5" would otherwise come back as ULONG_MAX - 4.
    if (*p == '-')
        return 0;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good count.
    errno = 0;
    const unsigned long value = std::strtoul(begin, &end, 10);
    // For "12x" end stops at the x, short of the size. Empty text passes this test, but its value
    // is 0, which means refused anyway.
    if (end != begin + text.size() || errno == ERANGE)
        return 0;
    return value;
}

template <typename error_tp>
unsigned long to_count_or_throw(const std::string& text)
{
    const unsigned long value = to_count(text);
    // A typed "0" and a refused text arrive here alike, as 0.
    if (value < 1)
        throw error_tp();
    return value;
}

}  // namespace

usage_error_tp::usage_error_tp(std::string program_name)
    : std::runtime_error("Usage: " + program_name + usage_text)
{
}

n_blocks_error_tp::n_blocks_error_tp()
    : std::runtime_error(
        "\"n_blocks\" needs to be of type unsigned long and greater or equal to one.")
{
}

n_lines_per_block_error_tp::n_lines_per_block_error_tp()
    : std::runtime_error(
        "\"n_lines_per_block\" needs to be of type unsigned long and greater or equal to one.")
{
}

n_c12s_per_line_error_tp::n_c12s_per_line_error_tp()
    : std::runtime_error(
        "\"n_c12s_per_line\" needs to be of type unsigned long and greater or equal to one.")
{
}

unsigned long to_n_blocks(const std::string& text)
{
    return to_count_or_throw<n_blocks_error_tp>(text);
}

unsigned long to_n_lines_per_block(const std::string& text)
{
    return to_count_or_throw<n_lines_per_block_error_tp>(text);
}

unsigned long to_n_c12s_per_line(const std::string& text)
{
    return to_count_or_throw<n_c12s_per_line_error_tp>(text);
}

void create_table(int argc, char** argv)
{
    // The program name and three counts make 4. argv[0] may be null when argc is 0, hence the
    // fallback name.
    if (argc != 4)
        throw usage_error_tp(argc > 0 && argv[0] ? argv[0] : "rcrdtable");
    // One at a time, in this order: only the first bad count is reported.
    const unsigned long n_blocks = to_n_blocks(argv[1]);
    const unsigned long n_lines_per_block = to_n_lines_per_block(argv[2]);
    const unsigned long n_c12s_per_line = to_n_c12s_per_line(argv[3]);
    // Three unsigned long arguments select the other overload, so this is no recursion.
    create_table(n_blocks, n_lines_per_block, n_c12s_per_line);
}
