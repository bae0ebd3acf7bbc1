// Runs a built program through the shell and collects what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace run_program {

struct result_tp {
    int status;  // exit status, or 128 + signal number
    std::string out, err;
};

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes for the shell, so that any path stays one word.
inline std::string quoted(const std::string& word)
{
    std::string q = "'";
    for (char c : word) {
        if (c == '\'')
            q.append("'\\''");
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

// `command` is a shell command line; its standard output goes to `out_path`
// unless that is empty (then it is collected), its standard error is collected.
inline result_tp run(const std::string& command, const std::string& out_path = "")
{
    const std::string base = ::testing::TempDir() + "run-" + std::to_string(::getpid()) + "-"
                             + std::to_string(std::rand());
    const std::string out = out_path.empty() ? base + ".out" : out_path;
    const std::string err = base + ".err";
    const int raw = std::system(("{ " + command + " ; } > " + quoted(out) + " 2> " + quoted(err)).c_str());
    result_tp r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (out_path.empty()) {
        r.out = read_file(out);
        std::remove(out.c_str());
    }
    r.err = read_file(err);
    std::remove(err.c_str());
    return r;
}

// Starts `program` with the arguments, its standard output and error to the
// files out and err, SIGINT at its default (as from an interactive shell);
// returns its process, for a test that signals it.
inline pid_t start(const char* program, const std::vector<std::string>& arguments,
                   const std::string& out, const std::string& err)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGINT, SIG_DFL);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    return child;
}

// The exit status of a started process, or 128 + the signal that ended it.
inline int wait_for(pid_t child)
{
    int raw = 0;
    if (waitpid(child, &raw, 0) != child)
        return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace run_program
