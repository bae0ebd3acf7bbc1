// vpscan: the least s for each vp bin over a grid of two-branch
// configurations. Without options the fixed grid search (100 steps per index,
// 1000 bins, the specified arithmetic); table on standard output, progress on
// standard error.
#include "vpscan/frontier/evaluate-rows.h"
#include "vpscan/frontier/refine.h"

#include "vpscan/run/checkpoint.h"
#include "vpscan/cli/command-line.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/cli/progress.h"
#include "vpscan/run/sample-in-parallel.h"
#ifdef QAVRIN_MPI
#include "vpscan/run/mpi-scan.h"
#endif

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
#include <sstream>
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

// The checkpoint of a run that keeps one: where, and when it is due.
class checkpointer_tp {
public:
    explicit checkpointer_tp(const scan_options_tp& options)
        : path_mb{options.checkpoint_path}, every_mb{std::chrono::seconds(options.checkpoint_seconds)},
          last_mb{clock_tp::now()}
    {
    }

    bool enabled() const { return !path_mb.empty(); }
    const std::string& path() const { return path_mb; }
    bool due() const { return enabled() && clock_tp::now() - last_mb >= every_mb; }

    // Writes the done slices now; throws checkpoint_error_tp when it cannot.
    void write(const done_slices_tp& done)
    {
        last_mb = clock_tp::now();
        checkpoint_tp c;
        c.version = QAVRIN_VERSION;
        c.n_steps = done.n_steps();
        c.n_bins = done.n_bins();
        c.arithmetic = done.arithmetic();
        c.slices = done.slices();
        c.records = done.records();
        write_checkpoint(path_mb, c);
    }

    // A periodic one: a failure is reported and the scan goes on (the next
    // one may succeed; the table does not depend on it).
    void write_periodic(const done_slices_tp& done)
    {
        try {
            write(done);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "\nvpscan: " << e.what() << " (the scan goes on)\n";
        }
    }

    // The last one of an interrupted run, and what the user is told.
    void write_interrupted(const done_slices_tp& done, const char* signal_name)
    {
        try {
            write(done);
            std::cerr << "vpscan: interrupted by " << signal_name << ": no table written; "
                      << done.count() << " of " << done.n_steps() << " slices saved in " << path_mb
                      << " (--resume " << path_mb << " goes on)\n";
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: interrupted by " << signal_name << ": no table written, and "
                      << e.what() << '\n';
        }
    }

    // The finished state too: resuming from it writes the table at once.
    void write_finished(const done_slices_tp& done)
    {
        try {
            write(done);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: " << e.what() << " (the table is complete)\n";
        }
    }

private:
    using clock_tp = std::chrono::steady_clock;
    const std::string path_mb;
    const clock_tp::duration every_mb;
    clock_tp::time_point last_mb;
};

const char* interrupting_signal_name()
{
    return interrupting_signal.load() == SIGINT ? "SIGINT" : "SIGTERM";
}

// The status of an interrupted run (SIGTERM where another rank had the signal).
int interrupted_status()
{
    const int signal_number = interrupting_signal.load();
    return 128 + (signal_number != 0 ? signal_number : SIGTERM);
}

int threads_of(const scan_options_tp& options)
{
    return options.n_threads == 0 ? usable_processors() : options.n_threads;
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

// Resumes (when asked) and writes the first checkpoint (when kept), before
// any work; false, with the message written, when either fails.
bool prepare(done_slices_tp& done, const scan_options_tp& options, checkpointer_tp& checkpointer,
             bool writes)
{
    if (!options.resume_path.empty()) {
        try {
            resume(done, options);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: cannot resume from " << options.resume_path << ": " << e.what()
                      << '\n';
            return false;
        }
    }
    if (writes && checkpointer.enabled()) {
        try {
            checkpointer.write(done);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: " << e.what() << '\n';
            return false;
        }
    }
    return true;
}

// One process: threads, the progress a long run needs, checkpoints, and an
// end on SIGINT or SIGTERM without a table. False with the exit status in
// `status` when it ended without a table.
bool scan_slices(min_s_vps_tp& store, const scan_options_tp& options,
                 const std::string& description, int& status)
{
    done_slices_tp done(options.n_steps, options.n_bins, options.arithmetic());
    checkpointer_tp checkpointer(options);
    if (!prepare(done, options, checkpointer, true)) {
        status = 1;
        return false;
    }
    const int n_threads = threads_of(options);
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
        if (checkpointer.due())
            checkpointer.write_periodic(done);
    };
    catch_interruptions();
    if (interrupting_signal.load() != 0 || !sample_in_parallel(done, run)) {
        progress.interrupted();
        status = interrupted_status();
        if (checkpointer.enabled())
            checkpointer.write_interrupted(done, interrupting_signal_name());
        else
            std::cerr << "vpscan: interrupted by " << interrupting_signal_name() << ": no table written\n";
        return false;
    }
    progress.finish();
    if (checkpointer.enabled())
        checkpointer.write_finished(done);
    done.move_into(store);
    return true;
}

#ifdef QAVRIN_MPI
// The ranks of an MPI job, each on its threads; rank 0 writes the progress,
// the checkpoints and the table. Every decision that ends the run early is
// taken together, so that all ranks leave their collective calls alike.
bool scan_over_ranks(min_s_vps_tp& store, const scan_options_tp& options,
                     const std::string& description, int& status, const mpi_world_tp& world)
{
    const bool root = world.rank() == 0;
    done_slices_tp done(options.n_steps, options.n_bins, options.arithmetic());
    checkpointer_tp checkpointer(options);
    // Rank 0 reads the checkpoint and tells the others.
    const bool ready = agree_with_rank_0(!root || prepare(done, options, checkpointer, true));
    if (!ready || (!options.resume_path.empty() && !share_from_rank_0(done))) {
        status = 1;
        if (ready && root)
            std::cerr << "vpscan: cannot resume from " << options.resume_path
                      << ": a rank could not take its records\n";
        return false;
    }
    // Every size()-th slice not yet done, from this rank's own.
    std::vector<std::int32_t> mine;
    for (std::int32_t i = world.rank(); i < done.n_steps(); i += world.size())
        if (!done.is_done(i))
            mine.push_back(i);
    const int n_threads = threads_of(options);
    const std::int32_t done_before = done.count();
    std::ostringstream elsewhere;  // the other ranks' progress goes nowhere
    progress_tp progress(root ? static_cast<std::ostream&>(std::cerr) : elsewhere,
                         description + ", " + std::to_string(world.size()) + " processes",
                         done.n_steps(), n_threads, root && isatty(STDERR_FILENO) == 1);
    shared_kept_tp shared(static_cast<std::size_t>(done.n_bins()));
    std::atomic<bool> stop{false};
    exchange_result_tp last{false, false, false, 0};
    std::int32_t my_slices_done = 0;
    auto last_exchange = std::chrono::steady_clock::now();
    // One exchange, and the checkpoint it may call for.
    const auto exchange = [&](bool finished) {
        last_exchange = std::chrono::steady_clock::now();
        last = exchange_kept(shared, finished, interrupting_signal.load() != 0,
                             root && checkpointer.due(), my_slices_done);
        progress.update(done_before + static_cast<std::int32_t>(last.slices_done));
        if (last.checkpoint) {
            const std::unique_ptr<done_slices_tp> all = gather_on_rank_0(done);
            if (root)
                checkpointer.write_periodic(*all);
        }
        if (last.stop)
            stop = true;
    };
    parallel_run_tp run;
    run.n_threads = n_threads;
    run.stop = &stop;
    run.slices = mine;
    run.shared = &shared;
    run.watch = [&](std::int32_t slices_done) {
        my_slices_done = slices_done;
        if (std::chrono::steady_clock::now() - last_exchange >= std::chrono::seconds(1))
            exchange(false);
    };
    catch_interruptions();
    if (!mine.empty() && !sample_in_parallel(done, run) && !last.stop) {
        // Stopped without a joint decision cannot happen: stop is only set by one.
        world.abort(1);
    }
    my_slices_done = static_cast<std::int32_t>(mine.size());
    // Rounds go on until every rank has finished, or all stop.
    while (!last.stop && !last.all_finished)
        exchange(true);
    const std::unique_ptr<done_slices_tp> all = gather_on_rank_0(done);
    if (last.stop) {
        if (root) {
            progress.interrupted();
            if (checkpointer.enabled())
                checkpointer.write_interrupted(*all, interrupting_signal_name());
            else
                std::cerr << "vpscan: interrupted by " << interrupting_signal_name() << ": no table written\n";
        }
        status = interrupted_status();
        return false;
    }
    progress.finish();
    if (root) {
        if (checkpointer.enabled())
            checkpointer.write_finished(*all);
        all->move_into(store);
    }
    return true;
}
#endif

// The processes of the run: this one alone, or the ranks of an MPI job.
struct world_tp {
    int rank = 0, size = 1;
#ifdef QAVRIN_MPI
    const mpi_world_tp* mpi = nullptr;
#endif
    bool root() const { return rank == 0; }
    // A failure of this process alone: with others waiting for it, the job ends.
    void end_after_failure() const
    {
#ifdef QAVRIN_MPI
        if (mpi && size > 1)
            mpi->abort(1);
#endif
    }
};

// The table after the scan: the store's rows, or the refined ones.
void write_table(const min_s_vps_tp& store, const scan_options_tp& options)
{
    if (!options.refine) {
        store.output();
        return;
    }
    const auto rows = frontier::rows_of(store);
    const int n_threads = threads_of(options);
    std::int64_t occupied = 0;
    for (const auto& row : rows)
        occupied += row ? 1 : 0;
    std::cerr << "vpscan: refining " << occupied << " bins on " << n_threads
              << (n_threads == 1 ? " thread\n" : " threads\n") << std::flush;
    const auto start = std::chrono::steady_clock::now();
    frontier::refine_statistics_tp statistics;
    const auto refined = frontier::refine(rows, n_threads, &statistics);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds.count());
    std::cerr << "vpscan: refined " << occupied << " bins in " << time << " s: "
              << statistics.lowered << " lowered, " << statistics.passes << " passes, "
              << statistics.starts << " starts, " << statistics.evaluations << " evaluations\n"
              << std::flush;
    std::cout << table_header << std::flush;
    frontier::write_rows(std::cout, refined);
}

int scan(const scan_options_tp& options, const world_tp& world)
{
    if (world.root())
        warn_about_the_specified_arithmetic(options);
    const std::string description = run_description(options, QAVRIN_VERSION);
    try {
        min_s_vps_tp store(options.n_steps, options.n_bins, options.arithmetic());
        int status = 0;
        bool complete = true;
        if (options.is_fixed_run() && world.size == 1)
            store.sample();
#ifdef QAVRIN_MPI
        else if (world.size > 1)
            complete = scan_over_ranks(store, options, description, status, *world.mpi);
#endif
        else
            complete = scan_slices(store, options, description, status);
        if (!complete)
            return status;
        if (!world.root())
            return 0;
        errno = 0;
        if (!options.is_default_run()) {
            std::cout << "# " << description << '\n';
            std::cout.precision(options.digits);
        }
        write_table(store, options);
    } catch (const std::bad_alloc&) {
        std::cerr << "\nvpscan: not enough memory for " << options.n_steps << " steps and "
                  << options.n_bins << " bins\n";
        world.end_after_failure();
        return 1;
    } catch (const std::system_error& e) {
        std::cerr << "\nvpscan: cannot start " << options.n_threads << " threads: " << e.what()
                  << '\n';
        world.end_after_failure();
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "\nvpscan: " << e.what() << '\n';
        world.end_after_failure();
        return 1;
    }
    return finish_output("the table");
}

}  // namespace

int main(int argc, char** argv)
{
    world_tp world;
#ifdef QAVRIN_MPI
    const mpi_world_tp mpi(argc, argv);
    world.rank = mpi.rank();
    world.size = mpi.size();
    world.mpi = &mpi;
#endif
    scan_options_tp options;
    try {
        options = parse_command_line(argc, argv);
    } catch (const option_error_tp& e) {
        if (world.root())
            std::cerr << "vpscan: " << e.what() << '\n' << usage_text();
        return 2;
    }
    errno = 0;
    switch (options.action) {
    case scan_options_tp::action_tp::help:
        if (!world.root())
            return 0;
        std::cout << usage_text();
        return finish_output("the usage");
    case scan_options_tp::action_tp::version:
        if (!world.root())
            return 0;
        std::cout << "vpscan " << QAVRIN_VERSION << '\n';
        return finish_output("the version");
    case scan_options_tp::action_tp::evaluate: {
        if (!world.root())
            return 0;
        std::ostringstream comment;
        comment << "vpscan " << QAVRIN_VERSION << ", figures of standard input's rows, "
                << options.n_bins << " bins, accurate arithmetic";
        const int status = frontier::evaluate_rows(std::cin, std::cout, std::cerr,
                                                   static_cast<std::size_t>(options.n_bins),
                                                   options.digits, comment.str());
        return status != 0 ? status : finish_output("the table");
    }
    case scan_options_tp::action_tp::scan: break;
    }
    return scan(options, world);
}
