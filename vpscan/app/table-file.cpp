/*
 * Pairs an atomic file with the path that its error message needs: open() first, then writes
 * through buffer(), then commit().
 */
#include "vpscan/app/table-file.h"

#include <iostream>
#include <utility>

namespace app {

std::unique_ptr<table_file_tp> table_file_tp::open(const std::string& path, std::string& error)
{
    std::unique_ptr<io::atomic_file_tp> file = io::atomic_file_tp::open(path, error);
    // A null result passes the failure on, with the reason that the atomic file left in `error`.
    return file ? std::make_unique<table_file_tp>(path, std::move(file)) : nullptr;
}

table_file_tp::table_file_tp(std::string path, std::unique_ptr<io::atomic_file_tp> file)
    : path_mb{std::move(path)}, file_mb{std::move(file)}
{
}

bool table_file_tp::commit()
{
    std::string error;
    if (file_mb->commit(error))
        return true;
    std::cerr << "vpscan: cannot write the table to " << path_mb << ": " << error << '\n';
    return false;
}

}  // namespace app
