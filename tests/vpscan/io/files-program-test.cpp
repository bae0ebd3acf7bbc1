// vpscan's files as a user meets them: --output and --checkpoint replace
// only regular files (through a symbolic link, the file it names), give a
// new file the mode the shell's `>` would, keep a replaced file's, and name
// the file when it cannot be written.
#include "tests/support/run-program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string vpscan = run_program::quoted(VPSCAN_PATH);
const std::string grid = " --steps 10 --bins 20";

// A fresh folder for one test (of this process: runs side by side do not meet).
std::string fresh_folder(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + name + "-" + std::to_string(getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> entries_of(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t permissions_of(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Paths that exist and are no regular file: each refused in one line before
// any work (no progress, nothing on standard output), left as it was, and no
// temporary file left beside it; for --output and --checkpoint alike.
TEST(files_program, paths_that_are_no_regular_file_are_refused_before_any_work)
{
    const std::string folder = fresh_folder("not-regular");
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
    fs::create_directory(folder + "/folder");
    fs::create_symlink("/dev/full", folder + "/to-device");
    fs::create_symlink(folder + "/folder", folder + "/to-folder");
    fs::create_symlink(folder + "/nothing", folder + "/to-nothing");
    // A device node of its own where the system lets this process make one
    // (root, outside most containers' limits): /dev/full's numbers.
    const bool device = mknod((folder + "/device").c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0;
    const struct {
        std::string name, reason;
    } cases[] = {
        {"fifo", "it is not a regular file"},
        {"folder", "it names a folder, not a file"},
        {"folder/", "it names a folder, not a file"},
        {"to-device", "it is not a regular file"},
        {"to-folder", "it names a folder, not a file"},
        {"to-nothing", "it is a symbolic link to nothing"},
        {"device", "it is not a regular file"},
    };
    const std::vector<std::string> before = entries_of(folder);
    for (const auto& c : cases) {
        if (c.name == "device" && !device)
            continue;
        const std::string path = folder + "/" + c.name;
        for (const std::string what : {"table", "checkpoint"}) {
            const std::string option = what == "table" ? " --output " : " --checkpoint ";
            const std::string cannot = what == "table" ? "cannot write the table to " : "cannot write the checkpoint ";
            const run_program::result_tp r = run_program::run(vpscan + grid + option + run_program::quoted(path));
            EXPECT_EQ(r.status, 1) << what << " " << c.name;
            EXPECT_EQ(r.out, "") << what << " " << c.name;
            EXPECT_EQ(r.err, "vpscan: " + cannot + path + ": " + c.reason + "\n");
            EXPECT_EQ(entries_of(folder), before) << what << " " << c.name;
        }
    }
    EXPECT_TRUE(fs::is_fifo(folder + "/fifo"));
    EXPECT_TRUE(fs::is_symlink(folder + "/to-device"));
    EXPECT_TRUE(fs::is_empty(folder + "/folder"));
    if (device) {
        EXPECT_TRUE(fs::is_character_file(folder + "/device"));
    }
    fs::remove_all(folder);
}

// A symbolic link to a regular file is written through, as `>` would: the
// link stays, the file it names (in another folder) holds the table or the
// checkpoint, and nothing is left in either folder.
TEST(files_program, a_symbolic_link_is_written_through)
{
    const std::string folder = fresh_folder("through-link");
    fs::create_directory(folder + "/elsewhere");
    std::ofstream(folder + "/elsewhere/table.txt") << "an earlier table\n";
    std::ofstream(folder + "/elsewhere/run.cp") << "an earlier checkpoint\n";
    fs::create_symlink("elsewhere/table.txt", folder + "/table-link");
    fs::create_symlink(folder + "/elsewhere/run.cp", folder + "/cp-link");
    const run_program::result_tp on_stdout = run_program::run(vpscan + grid);
    const run_program::result_tp r = run_program::run(vpscan + grid + " --output "
                                                      + run_program::quoted(folder + "/table-link")
                                                      + " --checkpoint " + run_program::quoted(folder + "/cp-link"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_symlink(folder + "/table-link"));
    EXPECT_TRUE(fs::is_symlink(folder + "/cp-link"));
    EXPECT_EQ(run_program::read_file(folder + "/elsewhere/table.txt"), on_stdout.out);
    EXPECT_EQ(run_program::read_file(folder + "/elsewhere/run.cp").rfind("vpscan checkpoint 2\n", 0), 0u);
    EXPECT_EQ(entries_of(folder), (std::vector<std::string>{"cp-link", "elsewhere", "table-link"}));
    EXPECT_EQ(entries_of(folder + "/elsewhere"), (std::vector<std::string>{"run.cp", "table.txt"}));
    fs::remove_all(folder);
}

// A new table or checkpoint gets 0666 less the umask; one that replaces a
// file keeps that file's mode, as under `>`.
TEST(files_program, modes_as_the_shell_gives_them)
{
    const std::string folder = fresh_folder("modes");
    const std::string table = folder + "/table.txt", cp = folder + "/run.cp";
    const std::string run = vpscan + grid + " --output " + run_program::quoted(table) + " --checkpoint "
                            + run_program::quoted(cp);
    for (const char* mask : {"022", "027", "077", "002"}) {
        fs::remove(table);
        fs::remove(cp);
        ASSERT_EQ(run_program::run(std::string("umask ") + mask + "; " + run).status, 0) << mask;
        const mode_t expected = 0666 & ~static_cast<mode_t>(std::stoi(mask, nullptr, 8));
        EXPECT_EQ(permissions_of(table), expected) << "umask " << mask;
        EXPECT_EQ(permissions_of(cp), expected) << "umask " << mask;
    }
    for (const mode_t kept : {0600, 0644, 0664}) {
        fs::permissions(table, static_cast<fs::perms>(kept));
        fs::permissions(cp, static_cast<fs::perms>(kept));
        ASSERT_EQ(run_program::run("umask 077; " + run).status, 0);
        EXPECT_EQ(permissions_of(table), kept);
        EXPECT_EQ(permissions_of(cp), kept);
    }
    fs::remove_all(folder);
}

// A file that cannot take the whole table (a file size limit stands in for
// a full disk): the message names the file and its reason, status 1, no
// table and no temporary file; the earlier table stays.
TEST(files_program, a_table_that_does_not_fit_names_its_file)
{
    const std::string folder = fresh_folder("no-room");
    const std::string table = folder + "/table.txt";
    const std::string limited = "ulimit -f 4; " + vpscan + " --steps 30 --bins 5000 --digits 17 --output ";
    const run_program::result_tp r = run_program::run(limited + run_program::quoted(table));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string message = "vpscan: cannot write the table to " + table + ": File too large\n";
    ASSERT_GE(r.err.size(), message.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message);
    EXPECT_TRUE(entries_of(folder).empty());
    std::ofstream(table) << "an earlier table\n";
    EXPECT_EQ(run_program::run(limited + run_program::quoted(table)).status, 1);
    EXPECT_EQ(run_program::read_file(table), "an earlier table\n");
    EXPECT_EQ(entries_of(folder), std::vector<std::string>{"table.txt"});
    fs::remove_all(folder);
}

}  // namespace
