// vpscan: the least s for each vp bin over the fixed grid of two-branch
// configurations (100 steps per index, 1000 bins). Table on standard output,
// progress on standard error.
#include "min-s-vps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {
// The table is only worth something complete: a write error (a full disk, a
// closed pipe end) must not end in exit status 0.
// errno is cleared before the table is written, so that after a failure it
// still names the first failing write.
bool standard_output_took_everything()
{
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && std::cout && !std::ferror(stdout);
}
}  // namespace

int main()
{
    min_s_vps_tp store(100, 1000);
    store.sample();
    errno = 0;
    store.output();

    if (!standard_output_took_everything()) {
        const int error_number = errno;
        std::cerr << "vpscan: writing the table to standard output failed"
                  << (error_number ? ": " : "")
                  << (error_number ? std::strerror(error_number) : "") << '\n';
        return 1;
    }
    return 0;
}
