// --output FILE: the table written under a temporary name in FILE's folder,
// flushed to disk and renamed, so that FILE holds a whole table or is not
// there (or still the earlier one): a killed run, a full disk or a failed
// write never leaves a table cut short under FILE's name.
#pragma once

#include <fstream>
#include <memory>
#include <string>

class table_file_tp {
public:
    // Makes the temporary file now, before any work, so that a folder that
    // cannot take the table is found at once; nothing when it cannot, with
    // the reason in `error`.
    static std::unique_ptr<table_file_tp> open(const std::string& path, std::string& error);

    table_file_tp(std::string path, std::string temporary);
    table_file_tp(const table_file_tp&) = delete;
    table_file_tp& operator=(const table_file_tp&) = delete;
    ~table_file_tp();  // removes the temporary file unless committed

    std::filebuf* buffer() { return &buffer_mb; }
    // Flushes, syncs and renames it to the path; false with "vpscan: cannot
    // write the table to PATH: REASON" on standard error when any step fails.
    bool commit();

private:
    std::string path_mb, temporary_mb;
    std::filebuf buffer_mb;
    bool committed_mb = false;
};
