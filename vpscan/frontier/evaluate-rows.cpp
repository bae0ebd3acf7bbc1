#include "vpscan/frontier/evaluate-rows.h"

#include "vpscan/frontier/any-figures.h"
#include "vpscan/min-s-vps.h"

#include <charconv>
#include <cmath>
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

// The whole field as a double, or nothing.
std::optional<double> number_of(std::string_view field)
{
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, problem] = std::from_chars(field.data(), end, value);
    if (problem != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The configuration of one line, or the reason it has none.
struct parsed_tp {
    configuration_tp c{};
    std::string problem;
};

parsed_tp parse_line(std::string_view line)
{
    parsed_tp p;
    const std::vector<std::string_view> fields = fields_of(line);
    // Eight configuration columns, a table's eleven or a certified table's twelve.
    if (fields.size() != 8 && fields.size() != 11 && fields.size() != 12) {
        p.problem = "expected 8 configuration columns or the 11 (12 certified) of a table, found "
                    + std::to_string(fields.size());
        return p;
    }
    const std::size_t first = fields.size() - 8;
    double v[8];
    for (std::size_t j = 0; j < 8; ++j) {
        const std::string_view field = fields[first + j];
        const std::optional<double> number = number_of(field);
        if (!number) {
            p.problem = std::string(column_names[j]) + " '" + std::string(field) + "' is not a number";
            return p;
        }
        if (!(*number >= 0 && *number <= 1)) {
            p.problem = std::string(column_names[j]) + " = " + std::string(field)
                        + " lies outside [0, 1]";
            return p;
        }
        v[j] = *number;
    }
    p.c = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
    return p;
}

}  // namespace

int evaluate_rows(std::istream& in, std::ostream& out, std::ostream& error, std::size_t n_bins,
                  double vp_max, int digits, const std::string& comment)
{
    std::ostringstream table;
    table.precision(digits);
    table << "# " << comment << '\n' << table_header;
    std::string line;
    for (long line_number = 1; std::getline(in, line); ++line_number) {
        const std::string_view text = line;
        const std::size_t start = text.find_first_not_of(" \t\r");
        if (start == std::string_view::npos || text[start] == '#')
            continue;
        const parsed_tp p = parse_line(text);
        if (!p.problem.empty()) {
            error << "vpscan: standard input, line " << line_number << ": " << p.problem
                  << " (nothing written)\n";
            return 1;
        }
        const figures_tp f = figures_of(p.c);
        const std::optional<std::int32_t> k = bin_index_of(f.vp, n_bins, vp_max);
        write_table_line(table, k ? *k : -1, f.vp, f.s, p.c.a, p.c.b, p.c.beta, p.c.gamma);
    }
    if (in.bad()) {
        error << "vpscan: reading standard input failed (nothing written)\n";
        return 1;
    }
    out << table.str();
    return 0;
}

}  // namespace frontier
