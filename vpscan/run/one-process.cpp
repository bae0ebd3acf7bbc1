#include "vpscan/run/checkpointer.h"
#include "vpscan/run/interruption.h"
#include "vpscan/run/runner.h"
#include "vpscan/run/sample-in-parallel.h"
#include "vpscan/cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>

int threads_of(const scan_options_tp& options)
{
    return options.n_threads == 0 ? usable_processors() : options.n_threads;
}

scan_outcome_tp scan_in_one_process(min_s_vps_tp& store, const scan_options_tp& options,
                                    const std::string& description, const std::string& version)
{
    done_slices_tp done(options.n_steps, options.n_bins, options.arithmetic(), options.vp_max);
    checkpointer_tp checkpointer(options, version);
    if (!prepare(done, options, checkpointer, true))
        return {false, 1};
    const int n_threads = threads_of(options);
    const std::int32_t done_before = done.count();
    progress_tp progress(std::cerr, description, done.n_steps(),
                         std::min(n_threads, done.n_steps()), isatty(STDERR_FILENO) == 1,
                         std::chrono::seconds(30), done_before);
    std::atomic<bool> stop{false};
    // The rows scanned: before the first slice ends, the only measure of how
    // far the run has come (a slice of a large grid takes hours).
    std::atomic<std::int64_t> rows{0};
    const double n_steps = done.n_steps();
    const double rows_to_scan = n_steps * (n_steps + 1) * (n_steps - done_before);
    parallel_run_tp run;
    run.n_threads = n_threads;
    run.stop = &stop;
    run.rows = &rows;
    run.watch = [&](std::int32_t slices_done) {
        if (interrupted()) {
            stop = true;
            return;
        }
        progress.update(done_before + slices_done, std::min(1.0, static_cast<double>(rows.load()) / rows_to_scan));
        if (checkpointer.due() && checkpointer.write_periodic(done))
            progress.note("checkpoint of " + std::to_string(done.count()) + " slices written to "
                          + checkpointer.path());
    };
    if (interrupted() || !sample_in_parallel(done, run)) {
        progress.interrupted();
        report_interruption(done, checkpointer);
        return {false, interrupted_status()};
    }
    progress.finish();
    if (checkpointer.enabled())
        checkpointer.write_finished(done);
    done.move_into(store);
    return {true, 0};
}
