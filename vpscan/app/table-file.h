// --output FILE: the table written whole into FILE or not at all (an atomic
// file: vpscan/io/atomic-file.h), with the messages that name the file.
#pragma once

#include "vpscan/io/atomic-file.h"

#include <memory>
#include <streambuf>
#include <string>

namespace app {

class table_file_tp {
public:
    // Checks the path and makes the temporary file now, before any work, so
    // that a path that is not a regular file, or a folder that cannot take
    // the table, is found at once; nothing when it cannot, with the reason
    // in `error`.
    static std::unique_ptr<table_file_tp> open(const std::string& path, std::string& error);

    explicit table_file_tp(std::string path, std::unique_ptr<io::atomic_file_tp> file);

    std::streambuf* buffer() { return file_mb->buffer(); }
    // Makes the written table FILE; false with "vpscan: cannot write the
    // table to PATH: REASON" on standard error when any step fails (a write
    // before it included: a full disk, a file size limit).
    bool commit();

private:
    std::string path_mb;
    std::unique_ptr<io::atomic_file_tp> file_mb;
};

}  // namespace app
