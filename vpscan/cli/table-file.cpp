/*
 * Carries a table from creation to its final name: open() makes a hidden temporary file, the
 * caller writes through buffer(), and commit() closes, syncs and renames it. An object destroyed
 * without a successful commit() deletes its temporary file.
 */
#include "vpscan/cli/table-file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/t.txt" the slash is at 0 and substr(0, 0) would be empty, so the root is named
    // outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<table_file_tp> table_file_tp::open(const std::string& path, std::string& error)
{
    if (base_of(path).empty()) {
        error = "it names a folder, not a file";
        return nullptr;
    }
    // Same folder as the target, because rename cannot cross file systems; "out/t.txt" gives
    // "out/.t.txt.XXXXXX", whose X's mkstemp replaces in place.
    std::string name = folder_of(path) + "/." + base_of(path) + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    close(fd);
    // From here the destructor owns the cleanup, also when the open below fails.
    auto file = std::make_unique<table_file_tp>(path, buffer.data());
    if (!file->buffer_mb.open(file->temporary_mb, std::ios::out | std::ios::trunc | std::ios::binary)) {
        error = std::strerror(errno);
        return nullptr;
    }
    return file;
}

table_file_tp::table_file_tp(std::string path, std::string temporary)
    : path_mb{std::move(path)}, temporary_mb{std::move(temporary)}
{
}

table_file_tp::~table_file_tp()
{
    if (!committed_mb && !temporary_mb.empty()) {
        buffer_mb.close();
        unlink(temporary_mb.c_str());
    }
}

bool table_file_tp::commit()
{
    // Cleared so that a failure that sets no errno is not reported with a stale reason.
    errno = 0;
    const bool closed = buffer_mb.close() != nullptr;
    // fsync needs a descriptor, which filebuf does not expose, so the file is reopened by name.
    int fd = closed ? ::open(temporary_mb.c_str(), O_RDONLY) : -1;
    // On disk before the rename makes it the table.
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    if (!closed || !synced || std::rename(temporary_mb.c_str(), path_mb.c_str()) != 0) {
        const int error_number = errno;
        std::cerr << "vpscan: cannot write the table to " << path_mb
                  << (error_number ? std::string(": ") + std::strerror(error_number) : std::string())
                  << '\n';
        return false;
    }
    committed_mb = true;
    return true;
}
