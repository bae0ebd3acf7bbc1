/*
 * Runs one scan across the ranks, each sampling its own share of the slices. Rank 0 alone reads
 * and writes checkpoints, reports progress and receives the final table. In between, the ranks
 * meet in regular exchanges that share kept values and settle jointly when to save, stop or
 * finish, so each rank has to make the same sequence of joint calls.
 */
#include "vpscan/run/mpi-runner.h"

#include "vpscan/run/checkpointer.h"
#include "vpscan/run/interruption.h"
#include "vpscan/run/sample-in-parallel.h"

#include <atomic>
#include <chrono>
#include <iostream>

namespace run {

scan_outcome_tp scan_over_ranks(min_s_vps_tp& store, const run_settings_tp& settings, const mpi_world_tp& world)
{
    const bool root = world.rank() == 0;
    done_slices_tp done(settings.n_steps, settings.n_bins, settings.arithmetic, settings.vp_max);
    // The short circuit keeps prepare to rank 0; the other ranks offer true and take its answer.
    checkpointer_tp checkpointer(settings);
    // Rank 0 reads the checkpoint and tells the others.
    const bool ready = agree_with_rank_0(!root || prepare(done, settings, checkpointer, true));
    if (!ready || (!settings.resume_path.empty() && !share_from_rank_0(done))) {
        // When `ready` is false, prepare has already told the user why.
        if (ready && root)
            std::cerr << "vpscan: cannot resume from " << settings.resume_path
                      << ": a rank could not take its records\n";
        return {false, 1};
    }
    // Every size()-th slice not yet done, from this rank's own.
    std::vector<std::int32_t> mine;
    // With 4 ranks and 10 slices, rank 1 looks at 1, 5 and 9; if 5 was resumed as done, it scans 1
    // and 9.
    for (std::int32_t i = world.rank(); i < done.n_steps(); i += world.size())
        if (!done.is_done(i))
            mine.push_back(i);
    const int n_threads = settings.n_threads;
    // Taken before sampling, since commits raise the count; the exchanged totals cover new slices
    // only and are added to it.
    const std::int32_t done_before = done.count();
    no_progress_tp elsewhere;  // the other ranks' progress goes nowhere
    progress_report_tp& progress = root ? *settings.progress : elsewhere;
    progress.start(done.n_steps(), n_threads, done_before, world.size());
    scan::shared_kept_tp shared(static_cast<std::size_t>(done.n_bins()));
    std::atomic<bool> stop{false};
    exchange_result_tp last{false, false, false, 0};
    std::int32_t my_slices_done = 0;
    auto last_exchange = std::chrono::steady_clock::now();
    // One exchange, and the checkpoint it may call for.
    const auto exchange = [&](bool finished) {
        last_exchange = std::chrono::steady_clock::now();
        // Only rank 0's clock can call for a checkpoint; the others learn of it from the result.
        last = exchange_kept(shared, finished, interrupted(), root && checkpointer.due(),
                             my_slices_done);
        progress.update(done_before + static_cast<std::int32_t>(last.slices_done), 0);
        if (last.checkpoint) {
            // Gathering needs every rank, so it stands outside the test for root.
            const std::unique_ptr<done_slices_tp> all = gather_on_rank_0(done);
            if (root && checkpointer.write_periodic(*all))
                progress.note("checkpoint of " + std::to_string(all->count()) + " slices written to "
                              + checkpointer.path());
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
    // A rank left without slices goes straight to the closing rounds.
    if (!mine.empty() && !sample_in_parallel(done, run) && !last.stop) {
        // Stopped without a joint decision cannot happen: stop is only set by one.
        world.abort(1);
    }
    // The last watch call may have come before the last slice ended, so the full share is set
    // here.
    my_slices_done = static_cast<std::int32_t>(mine.size());
    // Rounds go on until every rank has finished, or all stop.
    while (!last.stop && !last.all_finished)
        exchange(true);
    const std::unique_ptr<done_slices_tp> all = gather_on_rank_0(done);
    if (last.stop) {
        if (root) {
            progress.interrupted();
            report_interruption(*all, checkpointer);
        }
        // A rank that got no signal itself returns SIGTERM's status, 143.
        return {false, interrupted_status()};
    }
    progress.finish();
    if (root) {
        // The checkpoint takes its records before move_into hands them to the table's store.
        if (checkpointer.enabled())
            checkpointer.write_finished(*all);
        all->move_into(store);
    }
    return {true, 0};
}

}  // namespace run
