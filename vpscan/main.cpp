// vpscan: the least s for each vp bin over a grid of two-branch
// configurations. Without options the fixed grid search (100 steps per index,
// 1000 bins, the specified arithmetic); table on standard output, progress on
// standard error.
#include "checkpoint.h"
#include "command-line.h"
#include "done-slices.h"
#include "min-s-vps.h"
#include "progress.h"
#include "sample-in-parallel.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <ostream>
#include <string>
#include <system_error>

#ifndef QAVRIN_VERSION
#error "QAVRIN_VERSION is the project's version"
#endif

namespace {

// The table is only worth something complete: a write error (a full disk, a
// closed pipe end) must not end in exit status 0.
bool standard_output_took_everything()
{
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && std::cout && !std::ferror(stdout);
}

// errno is cleared before anything is written, so that after a failure it
// still names the first failing write.
int finish_output(const char* what)
{
    if (standard_output_took_everything())
        return 0;
    const int error_number = errno;
    std::cerr << "vpscan: writing " << what << " to standard output failed"
              << (error_number ? ": " : "") << (error_number ? std::strerror(error_number) : "")
              << '\n';
    return 1;
}

// The specified arithmetic where it was asked for or where it runs on
// another grid: how far its figures may be off, once, before the work.
void warn_about_the_specified_arithmetic(const scan_options_tp& options)
{
    if (options.arithmetic() != arithmetic_tp::specified)
        return;
    if (!options.chosen_arithmetic && options.is_default_run())
        return;
    const double error = specified_error_estimate(options.n_steps);
    if (!(error > 1e-9))
        return;
    char size[32];
    std::snprintf(size, sizeof size, "%.2g", error);
    std::cerr << "vpscan: warning: the specified arithmetic's s and vp can be off by up to about "
              << size << " on a grid of " << options.n_steps
              << " steps (the accurate one: 2.2e-16)\n";
}

// SIGINT or SIGTERM: the number of the signal, for the scan to end promptly.
// A lock-free atomic is safe to store to from a handler.
std::atomic<int> interrupting_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_interruption(int signal_number) { interrupting_signal.store(signal_number); }

// A signal ignored when the program started (SIGINT for a background job of
// a script, nohup) stays ignored.
void catch_interruptions()
{
    struct sigaction action {};
    action.sa_handler = note_interruption;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

// The checkpoint of the slices done so far, if the run keeps one.
class checkpointer_tp {
public:
    checkpointer_tp(const scan_options_tp& options, const done_slices_tp& done)
        : path_mb{options.checkpoint_path}, every_mb{std::chrono::seconds(options.checkpoint_seconds)},
          done_mb{done}, last_mb{clock_tp::now()}
    {
    }

    bool enabled() const { return !path_mb.empty(); }
    const std::string& path() const { return path_mb; }

    // Writes it now; throws checkpoint_error_tp when it cannot.
    void write() const
    {
        checkpoint_tp c;
        c.version = QAVRIN_VERSION;
        c.n_steps = done_mb.n_steps();
        c.n_bins = done_mb.n_bins();
        c.arithmetic = done_mb.arithmetic();
        c.slices = done_mb.slices();
        c.records = done_mb.records();
        write_checkpoint(path_mb, c);
    }

    // Writes it when it is due; a failure is reported and the scan goes on
    // (the next one may succeed; the table does not depend on it).
    void write_when_due(std::ostream& err)
    {
        if (!enabled() || clock_tp::now() - last_mb < every_mb)
            return;
        last_mb = clock_tp::now();
        try {
            write();
        } catch (const checkpoint_error_tp& e) {
            err << "\nvpscan: " << e.what() << " (the scan goes on)\n";
        }
    }

private:
    using clock_tp = std::chrono::steady_clock;
    const std::string path_mb;
    const clock_tp::duration every_mb;
    const done_slices_tp& done_mb;
    clock_tp::time_point last_mb;
};

// Every other run: threads, the progress a long run needs, checkpoints, and
// an end on SIGINT or SIGTERM without a table. Returns false when interrupted.
bool sample_watched(done_slices_tp& done, const scan_options_tp& options,
                    const std::string& description, checkpointer_tp& checkpointer)
{
    const int n_threads = options.n_threads == 0 ? usable_processors() : options.n_threads;
    const std::int32_t done_before = done.count();
    progress_tp progress(std::cerr, description, done.n_steps(),
                         std::min(n_threads, done.n_steps()), isatty(STDERR_FILENO) == 1);
    std::atomic<bool> stop{false};
    parallel_run_tp run;
    run.n_threads = n_threads;
    run.stop = &stop;
    run.watch = [&](std::int32_t slices_done) {
        if (interrupting_signal.load() != 0) {
            stop = true;
            return;
        }
        progress.update(done_before + slices_done);
        checkpointer.write_when_due(std::cerr);
    };
    catch_interruptions();
    if (interrupting_signal.load() != 0 || !sample_in_parallel(done, run)) {
        progress.interrupted();
        return false;
    }
    progress.finish();
    return true;
}

// The checkpoint to go on from, checked against this run, into `done`.
// Throws checkpoint_error_tp.
void resume(done_slices_tp& done, const scan_options_tp& options)
{
    const checkpoint_tp c = read_checkpoint(options.resume_path);
    check_same_run(c, QAVRIN_VERSION, options.n_steps, options.n_bins, options.arithmetic());
    if (!done.add(c.slices, c.records))
        throw checkpoint_error_tp("it is damaged (a record does not lie on this grid or in its bin)");
}

// The scan of every run but the fixed one; false with the exit status in
// `status` when it ended without a table.
bool scan_slices(min_s_vps_tp& store, const scan_options_tp& options,
                 const std::string& description, int& status)
{
    done_slices_tp done(options.n_steps, options.n_bins, options.arithmetic());
    if (!options.resume_path.empty()) {
        try {
            resume(done, options);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: cannot resume from " << options.resume_path << ": " << e.what()
                      << '\n';
            status = 1;
            return false;
        }
    }
    checkpointer_tp checkpointer(options, done);
    if (checkpointer.enabled()) {
        // A checkpoint that cannot be written is found before any work.
        try {
            checkpointer.write();
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: " << e.what() << '\n';
            status = 1;
            return false;
        }
    }
    if (!sample_watched(done, options, description, checkpointer)) {
        const int signal_number = interrupting_signal.load();
        const char* name = signal_number == SIGTERM ? "SIGTERM" : "SIGINT";
        status = 128 + signal_number;
        if (!checkpointer.enabled()) {
            std::cerr << "vpscan: interrupted by " << name << ": no table written\n";
            return false;
        }
        try {
            checkpointer.write();
            std::cerr << "vpscan: interrupted by " << name << ": no table written; "
                      << done.count() << " of " << done.n_steps() << " slices saved in "
                      << checkpointer.path() << " (--resume " << checkpointer.path()
                      << " goes on)\n";
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: interrupted by " << name << ": no table written, and " << e.what()
                      << '\n';
        }
        return false;
    }
    // The finished state too: resuming from it writes the table at once.
    if (checkpointer.enabled()) {
        try {
            checkpointer.write();
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: " << e.what() << " (the table is complete)\n";
        }
    }
    done.move_into(store);
    return true;
}

int scan(const scan_options_tp& options)
{
    warn_about_the_specified_arithmetic(options);
    const std::string description = run_description(options, QAVRIN_VERSION);
    try {
        min_s_vps_tp store(options.n_steps, options.n_bins, options.arithmetic());
        int status = 0;
        if (options.is_fixed_run())
            store.sample();
        else if (!scan_slices(store, options, description, status))
            return status;
        errno = 0;
        if (!options.is_default_run()) {
            std::cout << "# " << description << '\n';
            std::cout.precision(options.digits);
        }
        store.output();
    } catch (const std::bad_alloc&) {
        std::cerr << "\nvpscan: not enough memory for " << options.n_steps << " steps and "
                  << options.n_bins << " bins\n";
        return 1;
    } catch (const std::system_error& e) {
        std::cerr << "\nvpscan: cannot start " << options.n_threads << " threads: " << e.what()
                  << '\n';
        return 1;
    }
    return finish_output("the table");
}

}  // namespace

int main(int argc, char** argv)
{
    scan_options_tp options;
    try {
        options = parse_command_line(argc, argv);
    } catch (const option_error_tp& e) {
        std::cerr << "vpscan: " << e.what() << '\n' << usage_text();
        return 2;
    }
    errno = 0;
    switch (options.action) {
    case scan_options_tp::action_tp::help:
        std::cout << usage_text();
        return finish_output("the usage");
    case scan_options_tp::action_tp::version:
        std::cout << "vpscan " << QAVRIN_VERSION << '\n';
        return finish_output("the version");
    case scan_options_tp::action_tp::scan: break;
    }
    return scan(options);
}
