// A file written whole or not at all, for --output's table and the
// checkpoints: the bytes go to a hidden temporary file in the target's
// folder, which is flushed to disk, renamed over the target, and the folder
// synced, so that a reader (or a crash at any moment) finds the earlier file
// or the new one, never a part of either.
//
// Only a regular file is ever replaced. A path that exists and is anything
// else (a folder, a device, a FIFO, a socket) is refused when the file is
// opened, before any work. A symbolic link is written through, as the
// shell's `>` does: the file it names is replaced and the link stays a link
// (a link to nothing, or to something that is not a regular file, is
// refused). A new file gets the mode `>` would give it, 0666 less the
// umask; a file replaced keeps its own.
#pragma once

#include <memory>
#include <streambuf>
#include <string>

namespace io {

class atomic_file_tp {
public:
    // Checks the path and creates the temporary file now, so that a path or
    // a folder that cannot take the file is found at once; nothing when
    // either fails, with the reason (one line, without the path) in `error`.
    static std::unique_ptr<atomic_file_tp> open(const std::string& path, std::string& error);

    atomic_file_tp(const atomic_file_tp&) = delete;
    atomic_file_tp& operator=(const atomic_file_tp&) = delete;
    ~atomic_file_tp();  // removes the temporary file unless committed

    // Where the bytes go. A failed write (a full disk, a file size limit)
    // sets the stream's badbit; commit() then fails with its reason.
    std::streambuf* buffer();
    // Flushes and syncs the temporary file, renames it over the target and
    // syncs the folder; false, with the temporary file removed and the
    // reason in `error`, when any step fails or a write failed before.
    bool commit(std::string& error);

private:
    struct parts_tp;  // the temporary file and its buffer (atomic-file.cpp)
    explicit atomic_file_tp(std::unique_ptr<parts_tp> parts);
    std::unique_ptr<parts_tp> parts_mb;
};

}  // namespace io
