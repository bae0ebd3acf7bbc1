// vpscan's option table against the docs a user reads: the man page's
// OPTIONS and the README's "Options" name every option of the table, and
// where they state an option's range (its first "LOW to HIGH") it is the
// table's, the one the parser and the usage text take. Broken copies of the
// docs show that the check finds what is wrong.
#include "vpscan/app/option-table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef VPSCAN_MAN_PAGE
#error "VPSCAN_MAN_PAGE is the man page's source"
#endif
#ifndef QAVRIN_README
#error "QAVRIN_README is the toolkit's README"
#endif

namespace {

std::string file_text(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// From the line `begin` to the next line that starts with `next` (or the end).
std::string section(const std::string& text, const std::string& begin, const std::string& next)
{
    const std::size_t start = text.find("\n" + begin + "\n");
    if (start == std::string::npos)
        return "";
    const std::size_t body = start + begin.size() + 2;
    const std::size_t end = text.find("\n" + next, body);
    return text.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

// A number as the docs write it: digits grouped by blanks (1 000 000), a
// fraction and an exponent (1e-15), or a power of ten (10^12).
double number_of(const std::string& text)
{
    if (text.rfind("10^", 0) == 0)
        return std::pow(10.0, std::atoi(text.c_str() + 3));
    return std::strtod(replaced(text, " ", "").c_str(), nullptr);
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The end of the number that starts at `at` (at itself where none does): a
// power of ten (10^12), or digits grouped by blanks (1 000 000) with a
// fraction and an exponent (1e-15).
std::size_t number_end(const std::string& text, std::size_t at)
{
    const auto digits = [&text](std::size_t from) {
        while (from < text.size() && is_digit(text[from]))
            ++from;
        return from;
    };
    if (at >= text.size() || !is_digit(text[at]))
        return at;
    if (text.compare(at, 3, "10^") == 0 && at + 3 < text.size() && is_digit(text[at + 3]))
        return digits(at + 3);
    std::size_t end = digits(at);
    while (end + 4 <= text.size() && text[end] == ' ' && digits(end + 1) == end + 4)
        end += 4;
    if (end + 1 < text.size() && text[end] == '.' && is_digit(text[end + 1]))
        end = digits(end + 1);
    const std::size_t sign = end + 1 < text.size() && text[end] == 'e' && text[end + 1] == '-' ? 1 : 0;
    if (end + 1 + sign < text.size() && text[end] == 'e' && is_digit(text[end + 1 + sign]))
        end = digits(end + 1 + sign);
    return end;
}

std::size_t blanks_end(const std::string& text, std::size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The first "LOW to HIGH" of a text.
std::optional<std::pair<double, double>> first_range(const std::string& text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t low_end = number_end(text, at);
        if (low_end == at)
            continue;
        const std::size_t to = blanks_end(text, low_end);
        if (to == low_end || text.compare(to, 2, "to") != 0)
            continue;
        const std::size_t high = blanks_end(text, to + 2);
        const std::size_t high_end = number_end(text, high);
        if (high == to + 2 || high_end == high)
            continue;
        return std::pair{number_of(text.substr(at, low_end - at)), number_of(text.substr(high, high_end - high))};
    }
    return std::nullopt;
}

// The first "PREFIX--name" of a text, its name; empty where there is none.
std::string first_option(const std::string& text, const std::string& prefix, std::size_t* where = nullptr)
{
    for (std::size_t at = text.find(prefix + "--"); at != std::string::npos; at = text.find(prefix + "--", at + 1)) {
        const std::size_t begin = at + prefix.size();
        std::size_t end = begin + 2;
        if (end >= text.size() || !std::islower(static_cast<unsigned char>(text[end])))
            continue;
        while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            ++end;
        if (where)
            *where = at;
        return text.substr(begin, end - begin);
    }
    return "";
}

using entries_tp = std::map<std::string, std::string>;

// The man page's OPTIONS: each entry is the line after a ".TP", named by its
// first option, its text running to the next ".TP".
entries_tp man_entries(const std::string& man)
{
    entries_tp entries;
    const std::string options = replaced(section(man, ".SH OPTIONS", ".SH "), "\\-", "-");
    std::size_t at = options.find(".TP\n");
    while (at != std::string::npos) {
        const std::size_t next = options.find("\n.TP\n", at);
        const std::string entry = options.substr(at + 4, next == std::string::npos ? next : next + 1 - at - 4);
        const std::string name = first_option(entry.substr(0, entry.find('\n')), "");
        if (!name.empty())
            entries.emplace(name, entry);
        at = next == std::string::npos ? next : next + 1;
    }
    return entries;
}

// The README's "Options": items "- `--name ...`...: ...", whose head (up to
// the first colon) names their options; an option's text runs from its name
// to the next option the head names, or to the item's end.
entries_tp readme_entries(const std::string& readme)
{
    entries_tp entries;
    const std::string options = section(readme, "## Options", "## ");
    std::vector<std::string> items;
    std::istringstream lines(options);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("- ", 0) == 0)
            items.push_back(line.substr(2));
        else if (line.rfind("  ", 0) == 0 && !items.empty())
            items.back() += "\n" + line;
        else
            items.emplace_back();  // a line of another kind ends the item
    }
    for (const std::string& text : items) {
        const std::string head = text.substr(0, text.find(':'));
        std::vector<std::pair<std::string, std::size_t>> named;
        std::size_t from = 0, at = 0;
        for (std::string name; !(name = first_option(head.substr(from), "`", &at)).empty(); from += at + 1)
            named.emplace_back(name, from + at);
        for (std::size_t k = 0; k < named.size(); ++k) {
            const std::size_t to = k + 1 < named.size() ? named[k + 1].second : text.size();
            entries.emplace(named[k].first, text.substr(named[k].second, to - named[k].second));
        }
    }
    return entries;
}

// What the docs get wrong against the table, one line each.
std::vector<std::string> mismatches(const std::string& man, const std::string& readme)
{
    std::vector<std::string> found;
    const std::pair<const char*, entries_tp> places[] = {{"the man page's OPTIONS", man_entries(man)},
                                                         {"the README's Options", readme_entries(readme)}};
    for (const app::option_tp& option : app::option_table()) {
        const std::string name(option.name);
        for (const auto& [place, entries] : places) {
            // --help and --version end the reading: the README's list tells
            // what a run does.
            const bool informational = option.kind == app::option_tp::kind_tp::ends;
            const auto entry = entries.find(name);
            if (entry == entries.end()) {
                if (!(informational && std::string(place) == "the README's Options"))
                    found.push_back(std::string(place) + " lacks " + name);
                continue;
            }
            const auto stated = first_range(entry->second);
            if (option.range && stated && (stated->first != option.range->low || stated->second != option.range->high))
                found.push_back(std::string(place) + " gives " + name + " another range than " + option.range->text);
        }
    }
    return found;
}

const std::string man = file_text(VPSCAN_MAN_PAGE);
const std::string readme = file_text(QAVRIN_README);

TEST(option_docs, name_every_option_with_the_tables_range)
{
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(readme.empty());
    EXPECT_EQ(man_entries(man).size(), app::option_table().size());
    EXPECT_EQ(mismatches(man, readme), std::vector<std::string>{});
    // The ranges are there to compare: the man page states every one.
    const entries_tp entries = man_entries(man);
    for (const app::option_tp& option : app::option_table()) {
        if (option.range) {
            EXPECT_TRUE(first_range(entries.at(std::string(option.name)))) << option.name;
        }
    }
}

TEST(option_docs, a_wrong_range_or_a_missing_option_is_found)
{
    const struct {
        std::string man, readme, expected;
    } cases[] = {
        {replaced(man, "2 to 1000000", "2 to 100000"), readme,
         "the man page's OPTIONS gives --steps another range than 2 to 1000000"},
        {man, replaced(readme, "0 to 1024", "1 to 1024"),
         "the README's Options gives --threads another range than 0 to 1024"},
        {man, replaced(readme, "(0.1 to 86 400", "(0.1 to 86 000"),
         "the README's Options gives --certify-seconds another range than 0.1 to 86400"},
        {replaced(man, ".BI \\-\\-output \" FILE\"", ".BI \\-\\-outputs \" FILE\""), readme,
         "the man page's OPTIONS lacks --output"},
        {man, replaced(readme, "- `--output FILE`", "- `--outputs FILE`"), "the README's Options lacks --output"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.man + c.readme, man + readme) << c.expected;  // the break took
        EXPECT_EQ(mismatches(c.man, c.readme), std::vector<std::string>{c.expected});
    }
}

}  // namespace
