/*
 * Moves bytes through the POSIX read and write calls for descriptors, and through a string with a
 * read position for memory. Interrupted calls are repeated, and other read or write failures
 * become exceptions with errno's text.
 */
#include "rcrdtable/read/byte-streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

read_error_tp::read_error_tp(int error_number)
    : std::runtime_error(std::string("Reading standard input failed: ")
                         + std::strerror(error_number) + ".")
{
}

write_error_tp::write_error_tp(int error_number)
    : std::runtime_error(std::string("Writing standard output failed: ")
                         + std::strerror(error_number) + ".")
{
}

std::size_t fd_source_tp::read(char* to, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_mb, to, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw read_error_tp(errno);
    }
}

void fd_source_tp::give_back(std::size_t count)
{
    // The cast precedes the minus, since negating the unsigned count would wrap.
    if (count > 0)
        (void)::lseek(fd_mb, -static_cast<off_t>(count), SEEK_CUR);  // ESPIPE on a pipe
}

void fd_sink_tp::write(const char* from, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_mb, from, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw write_error_tp(errno);
        }
        // A write may take only part: with 60 of 100 bytes taken, the next round offers the last
        // 40.
        from += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t memory_source_tp::read(char* to, std::size_t size)
{
    // At the end the difference is 0, which gives the end-of-input result.
    const std::size_t n = std::min(size, bytes_mb.size() - position_mb);
    std::memcpy(to, bytes_mb.data() + position_mb, n);
    position_mb += n;
    return n;
}

void memory_source_tp::give_back(std::size_t count) { position_mb -= std::min(count, position_mb); }
