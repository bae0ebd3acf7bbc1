/*
 * Flushes standard output through both of its layers and reports a failure of either.
 */
#include "vpscan/app/finish-output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace app {

namespace {

bool standard_output_took_everything()
{
    // The stream goes first, since its flush may still hand characters to stdout's buffer.
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    // The error marks also catch a write that failed before these flushes.
    return flushed && std::cout && !std::ferror(stdout);
}

}  // namespace

int finish_output(const char* what)
{
    if (standard_output_took_everything())
        return 0;
    // Taken before anything is written to std::cerr, which could change errno.
    const int error_number = errno;
    std::cerr << "vpscan: writing " << what << " to standard output failed"
              << (error_number ? ": " : "") << (error_number ? std::strerror(error_number) : "")
              << '\n';
    return 1;
}

}  // namespace app
