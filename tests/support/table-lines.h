// A table's data lines (comment lines left out), split into their
// tab-separated fields.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace table_lines {

inline std::vector<std::vector<std::string>> data_lines(const std::string& table)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream words(line);
        for (std::string w; std::getline(words, w, '\t');)
            fields.push_back(w);
        lines.push_back(fields);
    }
    return lines;
}

}  // namespace table_lines
