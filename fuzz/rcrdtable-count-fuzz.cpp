// Any byte string as a count argument: the conversion either returns the
// value an independent reading gives, or throws its own error with its own
// message. Never a crash or a sanitizer report.
#include "rcrdtable/cli/command-line.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space, an optional plus, decimal digits to the end, a value
// from 1 to ULONG_MAX; no embedded NUL.
std::optional<unsigned long> reference_count(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    if (i == text.size())
        return std::nullopt;
    unsigned long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        const unsigned long digit = static_cast<unsigned long>(text[i] - '0');
        if (value > (ULONG_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

template <typename error_tp>
void check(unsigned long (*convert)(const std::string&), const std::string& text,
           const char* name)
{
    const std::optional<unsigned long> expected = reference_count(text);
    const std::string message = std::string("\"") + name
                                + "\" needs to be of type unsigned long and greater or equal to one.";
    const auto stop = [&](const std::string& actual) {
        std::fprintf(stderr, "rcrdtable-count-fuzz: %s of \"%s\": expected %s, got %s\n", name,
                     text.c_str(), expected ? std::to_string(*expected).c_str() : message.c_str(),
                     actual.c_str());
        __builtin_trap();
    };
    try {
        const unsigned long value = convert(text);
        if (!expected || *expected != value)
            stop(std::to_string(value));
    } catch (const error_tp& e) {
        if (expected || message != e.what())
            stop(e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    check<n_blocks_error_tp>(to_n_blocks, text, "n_blocks");
    check<n_lines_per_block_error_tp>(to_n_lines_per_block, text, "n_lines_per_block");
    check<n_c12s_per_line_error_tp>(to_n_c12s_per_line, text, "n_c12s_per_line");
    return 0;
}
