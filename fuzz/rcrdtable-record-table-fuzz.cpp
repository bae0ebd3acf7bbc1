// The record reader and the averaging, driven from memory with counts and a
// block size drawn from the input's first four bytes. Checked against an
// independent plain reading of the same bytes: either the complete table and
// success, or the same failing record with its reason and only the blocks
// completed before it. The result must depend neither on the block size nor
// on the path that makes the byte index.
#include "rcrdtable/table/block-average.h"
#include "tests/rcrdtable/plain-record-reading.h"
#include "rcrdtable/read/record-reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Above libFuzzer's default -max_len of 4096, so that no token here is too
// long, and far cheaper per run than the program's 1 MiB limit.
constexpr std::size_t max_token_size = 1 << 13;

struct actual_tp {
    std::string out, error;
};

actual_tp run(unsigned long n_blocks, unsigned long n_lines, unsigned long n_c12s,
              const std::string& input, std::size_t block_size,
              simd_path_tp path = best_simd_path())
{
    memory_source_tp in(input);
    string_sink_tp out;
    actual_tp a;
    try {
        create_table(n_blocks, n_lines, n_c12s, in, out, block_size, max_token_size, path);
    } catch (const unreadable_record_error_tp& e) {
        a.error = e.what();
    } catch (const average_range_error_tp& e) {
        a.error = e.what();
    }
    a.out = out.text();
    return a;
}

// Shows what was expected and what came, then stops the run.
[[noreturn]] void stop(const char* what, const std::string& expected_out,
                       const std::string& expected_error, const std::string& actual_out,
                       const std::string& actual_error)
{
    std::fprintf(stderr,
                 "rcrdtable-record-table-fuzz: %s\nexpected output:\n%s\nexpected error: %s\n"
                 "actual output:\n%s\nactual error: %s\n",
                 what, expected_out.c_str(), expected_error.c_str(), actual_out.c_str(),
                 actual_error.c_str());
    __builtin_trap();
}

// The error without the hint that leads it for an input that begins like a
// compressed file ("The input looks gzip-compressed: ... "), which the plain
// reading does not give: what follows is the reader's own reason.
std::string without_hint(const std::string& error)
{
    if (error.rfind("The input looks ", 0) != 0)
        return error;
    const std::size_t record = error.find(" Record ");
    return record == std::string::npos ? error : error.substr(record + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const unsigned long n_blocks = 1 + data[0] % 4;
    const unsigned long n_lines = 1 + data[1] % 4;
    const unsigned long n_c12s = 1 + data[2] % 8;
    const std::size_t block_size = 1 + data[3] % 16;
    const std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);

    // Small blocks keep most records across a block's end, off the index
    // tier; one large block, larger than any input libFuzzer makes here
    // (-max_len 4096 by default) and cheaper to allocate than the default,
    // puts every record on it, made by each path in turn.
    const actual_tp small = run(n_blocks, n_lines, n_c12s, input, block_size);
    const plain_reading::expected_tp e =
        plain_reading::table(n_blocks, n_lines, n_c12s, input, max_token_size);
    for (simd_path_tp path : all_simd_paths_list) {
        if (!simd_path_supported(path))
            continue;
        const actual_tp large = run(n_blocks, n_lines, n_c12s, input, std::size_t{1} << 16, path);
        if (small.out != large.out || small.error != large.error)
            stop("the block size changed the result", large.out, large.error, small.out,
                 small.error);
        if (large.out != e.out || e.error_start.empty() != large.error.empty()
            || without_hint(large.error).compare(0, e.error_start.size(), e.error_start) != 0)
            stop("the result differs from the plain reading", e.out, e.error_start + "...",
                 large.out, large.error);
    }
    return 0;
}
