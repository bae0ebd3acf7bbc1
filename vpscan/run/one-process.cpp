/*
 * Runs a scan on this process's threads: prepare sets up the done slices, sample_in_parallel scans
 * the remaining ones into them, and only a complete result moves into the caller's store. The
 * calling thread meanwhile runs the watch callback, which turns a signal into `stop` and handles
 * progress and checkpoints. `stop` and `rows` are shared with the scanning threads and so are
 * atomic.
 */
#include "vpscan/run/checkpointer.h"
#include "vpscan/run/interruption.h"
#include "vpscan/run/runner.h"
#include "vpscan/run/sample-in-parallel.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace run {

scan_outcome_tp scan_in_one_process(min_s_vps_tp& store, const run_settings_tp& settings)
{
    done_slices_tp done(settings.n_steps, settings.n_bins, settings.arithmetic, settings.vp_max);
    checkpointer_tp checkpointer(settings);
    if (!prepare(done, settings, checkpointer, true))
        return {false, 1};
    const int n_threads = settings.n_threads;
    const std::int32_t done_before = done.count();
    progress_report_tp& progress = *settings.progress;
    progress.start(done.n_steps(), std::min(n_threads, done.n_steps()), done_before, 1);
    std::atomic<bool> stop{false};
    // The rows scanned: before the first slice ends, the only measure of how
    // far the run has come (a slice of a large grid takes hours).
    std::atomic<std::int64_t> rows{0};
    const double n_steps = done.n_steps();
    // Counts n_steps * (n_steps + 1) rows a slice: 100 steps with 40 slices done leave 100 * 101 *
    // 60 = 606000. Doubles keep the product from overflowing an integer.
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
    // A signal that came during the preparation ends the run before any thread starts.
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

}  // namespace run
