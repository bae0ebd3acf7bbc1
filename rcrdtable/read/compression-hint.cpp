#include "rcrdtable/read/compression-hint.h"

#include <cstring>

namespace {

// The compressed formats whose magic bytes a user may feed in by mistake,
// with the program that decompresses each to standard output.
struct compression_tp {
    const char* name;
    const char* magic;
    std::size_t magic_size;
    const char* decompressor;
};
constexpr compression_tp compressions[] = {
    {"gzip", "\x1f\x8b", 2, "zcat"},
    {"bzip2", "BZh", 3, "bzcat"},
    {"xz", "\xfd" "7zXZ\0", 6, "xzcat"},
    {"zstd", "\x28\xb5\x2f\xfd", 4, "zstdcat"},
};

}  // namespace

std::string compression_hint_of(const char* head, std::size_t head_size)
{
    for (const compression_tp& c : compressions)
        if (head_size >= c.magic_size && std::memcmp(head, c.magic, c.magic_size) == 0)
            return std::string("The input looks ") + c.name + "-compressed: decompress it first "
                   + "(for example " + c.decompressor + " FILE | rcrdtable ...). ";
    return "";
}

