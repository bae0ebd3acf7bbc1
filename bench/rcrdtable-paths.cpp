// rcrdtable with the byte index made by a named path, so that the benchmark
// can time every path side by side:
//   rcrdtable-paths plain|avx2|avx512 n_blocks n_lines_per_block n_c12s_per_line
#include "rcrdtable/table/block-average.h"
#include "rcrdtable/read/index/byte-index.h"
#include "rcrdtable/read/byte-streams.h"
#include "rcrdtable/cli/command-line.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s plain|avx2|avx512 n_blocks n_lines_per_block n_c12s_per_line\n",
                     argv[0]);
        return 2;
    }
    const std::optional<simd_path_tp> path = simd_path_named(argv[1]);
    if (!path) {
        std::fprintf(stderr, "%s: no path \"%s\"\n", argv[0], argv[1]);
        return 2;
    }
    if (!simd_path_supported(*path)) {
        std::fprintf(stderr, "%s: this processor has no %s path\n", argv[0], argv[1]);
        return 2;
    }
    try {
        fd_source_tp in(STDIN_FILENO);
        fd_sink_tp out(STDOUT_FILENO);
        create_table(to_n_blocks(argv[2]), to_n_lines_per_block(argv[3]),
                     to_n_c12s_per_line(argv[4]), in, out, record_reader_tp::default_block_size,
                     record_reader_tp::default_max_token_size, *path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
