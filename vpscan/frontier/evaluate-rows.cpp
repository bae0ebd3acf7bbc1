#include "vpscan/frontier/evaluate-rows.h"

#include "vpscan/model/families.h"
#include "vpscan/min-s-vps.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace frontier {

namespace {

constexpr const char* column_names[8] = {"a_0",    "a_1",    "b_0",     "b_1",
                                         "beta_0", "beta_1", "gamma_0", "gamma_1"};

std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A field as a message shows it: a few dozen characters at most.
std::string shown(std::string_view field)
{
    constexpr std::size_t longest = 40;
    return field.size() <= longest ? std::string(field) : std::string(field.substr(0, longest)) + "...";
}

// The whole field as a double, or the reason it is none. A leading '+' is
// taken, a zero is +0 (so that -0 is written as 0), and a number whose
// magnitude lies below the least double is told apart from text.
struct number_tp {
    double value = 0;
    std::string problem;  // empty: a number
};

number_tp number_of(std::string_view field, const char* name)
{
    number_tp n;
    std::string_view digits = field;
    if (digits.size() > 1 && digits[0] == '+' && (std::isdigit(static_cast<unsigned char>(digits[1])) || digits[1] == '.'))
        digits.remove_prefix(1);
    const char* end = digits.data() + digits.size();
    const auto [stop, problem] = std::from_chars(digits.data(), end, n.value);
    if (problem == std::errc::result_out_of_range && stop == end) {
        // Out of range both ways; the C library's reading tells which.
        const double rounded = std::strtod(std::string(digits).c_str(), nullptr);
        n.problem = std::string(name) + " '" + shown(field) + "' "
                    + (std::fabs(rounded) < 1 ? "underflows (its magnitude is below the least double)"
                                              : "overflows (its magnitude is beyond the largest double)");
    } else if (problem != std::errc() || stop != end) {
        n.problem = std::string(name) + " '" + shown(field) + "' is not a number";
    } else if (n.value == 0) {
        n.value = 0;
    }
    return n;
}

// A table's entry: a whole number (-1 outside the bins).
bool is_whole_number(std::string_view field)
{
    long long value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, problem] = std::from_chars(field.data(), end, value);
    return problem == std::errc() && stop == end;
}

// The configuration of one line, or the reason it has none.
struct parsed_tp {
    model::configuration_tp c{};
    std::string problem;
};

// A table's leading columns, read over but checked: the entry, vp, s and
// (certified) s_lower.
std::string problem_of_table_columns(const std::vector<std::string_view>& fields)
{
    if (fields.size() == 8)
        return "";
    if (!is_whole_number(fields[0]))
        return "entry '" + shown(fields[0]) + "' is not a whole number";
    const char* names[] = {"vp", "s", "s_lower"};
    for (std::size_t j = 1; j + 8 < fields.size(); ++j)
        if (const number_tp n = number_of(fields[j], names[j - 1]); !n.problem.empty())
            return n.problem;
    return "";
}

parsed_tp parse_line(std::string_view line, bool any)
{
    parsed_tp p;
    const std::vector<std::string_view> fields = fields_of(line);
    // Eight configuration columns, a table's eleven or a certified table's twelve.
    if (fields.size() != 8 && fields.size() != 11 && fields.size() != 12) {
        p.problem = "expected 8 configuration columns or the 11 (12 certified) of a table, found "
                    + std::to_string(fields.size());
        return p;
    }
    if ((p.problem = problem_of_table_columns(fields)) != "")
        return p;
    const std::size_t first = fields.size() - 8;
    double v[8];
    for (std::size_t j = 0; j < 8; ++j) {
        const std::string_view field = fields[first + j];
        const number_tp number = number_of(field, column_names[j]);
        if (!number.problem.empty()) {
            p.problem = number.problem;
            return p;
        }
        if (!(number.value >= 0 && number.value <= 1)) {
            p.problem = std::string(column_names[j]) + " = " + shown(field) + " lies outside [0, 1]";
            return p;
        }
        v[j] = number.value;
    }
    p.c = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
    if (!any && !model::near_family(p.c, family_tolerance)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "in none of the model's families (equal-index, equal-gamma, crossed) within %g; "
                      "--any evaluates it all the same",
                      family_tolerance);
        p.problem = text;
    }
    return p;
}

// The next line of `in` into `line`, at most max_line_bytes long; false at
// the end of the input (or a read error, which the caller tells apart) and
// when the line is longer (too_long set), so that an input without line
// feeds (/dev/zero) costs a mebibyte, not all memory.
bool next_line(std::istream& in, std::string& line, bool& too_long)
{
    line.clear();
    too_long = false;
    std::streambuf* const buffer = in.rdbuf();
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n')
            return true;
        if (line.size() == max_line_bytes) {
            too_long = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

int evaluate_rows(std::istream& in, std::ostream& out, std::ostream& error, const evaluate_settings_tp& settings)
{
    std::ostringstream table;
    table.precision(settings.digits);
    table << "# " << settings.comment << '\n' << table_header;
    std::string line;
    long line_number = 1;
    for (bool too_long = false;; ++line_number) {
        if (!next_line(in, line, too_long)) {
            const int error_number = errno;  // of the failed read, if one failed
            if (too_long) {
                error << "vpscan: standard input, line " << line_number << ": longer than " << max_line_bytes
                      << " bytes (nothing written)\n";
                return 1;
            }
            if (in.bad() || (settings.input_file && std::ferror(settings.input_file))) {
                error << "vpscan: reading standard input failed: " << std::strerror(error_number)
                      << " (nothing written)\n";
                return 1;
            }
            break;
        }
        const std::string_view text = line;
        const std::size_t start = text.find_first_not_of(" \t\r");
        if (start == std::string_view::npos || text[start] == '#')
            continue;
        const parsed_tp p = parse_line(text, settings.any);
        if (!p.problem.empty()) {
            error << "vpscan: standard input, line " << line_number << ": " << p.problem
                  << " (nothing written)\n";
            return 1;
        }
        const model::figures_tp f = model::figures_of(p.c);
        const std::optional<std::int32_t> k = bin_index_of(f.vp, settings.n_bins, settings.vp_max);
        write_table_line(table, k ? *k : -1, f.vp, f.s, p.c.a, p.c.b, p.c.beta, p.c.gamma);
    }
    out << table.str();
    return 0;
}

}  // namespace frontier
