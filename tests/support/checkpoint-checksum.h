// A checkpoint's text with its checksum line, as anyone can compute it again
// after an edit: FNV-1a (64 bits) of every byte before that line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string with_checksum(const std::string& body)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : body) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char line[40];
    std::snprintf(line, sizeof line, "checksum %016llx\n", static_cast<unsigned long long>(hash));
    return body + line;
}
