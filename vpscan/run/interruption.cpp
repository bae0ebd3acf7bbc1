/*
 * Keeps the latest SIGINT or SIGTERM in one atomic number, which the scan polls and which gives
 * the reported name and exit status. SIGPIPE is handled apart: ignored for a while, then given
 * back its saved action.
 */
#include "vpscan/run/interruption.h"

#include <atomic>
#include <csignal>

namespace run {

namespace {

// The number of the signal. A lock-free atomic is safe to store to from a
// handler.
std::atomic<int> interrupting_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_interruption(int signal_number) { interrupting_signal.store(signal_number); }

}  // namespace

void catch_interruptions()
{
    struct sigaction action {};
    action.sa_handler = note_interruption;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // The null new action makes this a pure query, so an ignored signal is left untouched.
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

bool interrupted() { return interrupting_signal.load() != 0; }

namespace {
struct sigaction pipe_before {};
bool pipe_saved = false;
}  // namespace

void ignore_broken_pipes()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Remembered only on success, so that a restore never installs an action that was not saved.
    pipe_saved = sigaction(SIGPIPE, &ignore, &pipe_before) == 0;
}

void restore_broken_pipes()
{
    if (pipe_saved)
        sigaction(SIGPIPE, &pipe_before, nullptr);
    pipe_saved = false;
}

const char* interrupting_signal_name()
{
    return interrupting_signal.load() == SIGINT ? "SIGINT" : "SIGTERM";
}

int interrupted_status()
{
    const int signal_number = interrupting_signal.load();
    // SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    return 128 + (signal_number != 0 ? signal_number : SIGTERM);
}

}  // namespace run
