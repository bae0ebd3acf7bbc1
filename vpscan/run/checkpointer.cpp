/*
 * Turns the state of the finished slices into checkpoint files and into what the user reads on
 * standard error. A run starts with prepare, which loads the checkpoint to resume from, then saves
 * a first file. The periodic, interrupted and finished forms go through the same write and differ
 * in what they tell the user; a failed write ends the run only in prepare and is just reported
 * elsewhere.
 */
#include "vpscan/run/checkpointer.h"

#include "vpscan/run/checkpoint.h"
#include "vpscan/run/interruption.h"

#include <unistd.h>

#include <iostream>

namespace run {

checkpointer_tp::checkpointer_tp(const run_settings_tp& settings)
    : path_mb{settings.checkpoint_path}, version_mb{settings.version},
      resume_command_mb{settings.resume_command}, settings_mb{settings.table}, every_mb{settings.checkpoint_every},
      last_mb{clock_tp::now()}
{
}

void checkpointer_tp::write(const done_slices_tp& done)
{
    // Set before the attempt, so a failed write also waits a full period; otherwise due() would
    // stay true and the failure would repeat at each check.
    last_mb = clock_tp::now();
    checkpoint_tp c;
    c.version = version_mb;
    c.n_steps = done.n_steps();
    c.n_bins = done.n_bins();
    c.arithmetic = done.arithmetic();
    c.vp_max = done.vp_max();
    c.slices = done.slices();
    c.records = done.records();
    // The certificates and their epsilon keep their defaults, so a file written here carries no
    // proofs.
    c.settings = settings_mb;
    write_checkpoint(path_mb, c);
}

bool checkpointer_tp::write_periodic(const done_slices_tp& done)
{
    try {
        write(done);
        return true;
    } catch (const checkpoint_error_tp& e) {
        // On a terminal a progress line may still be open; the newline keeps the message off it.
        std::cerr << (isatty(STDERR_FILENO) == 1 ? "\n" : "") << "vpscan: " << e.what()
                  << " (the scan goes on)\n";
        return false;
    }
}

void checkpointer_tp::write_interrupted(const done_slices_tp& done, const char* signal_name)
{
    try {
        write(done);
        std::cerr << "vpscan: interrupted by " << signal_name << ": no table written; "
                  << done.count() << " of " << done.n_steps() << " slices saved in " << path_mb
                  << " (" << resume_command_mb << " goes on)\n";
    } catch (const checkpoint_error_tp& e) {
        std::cerr << "vpscan: interrupted by " << signal_name << ": no table written, and "
                  << e.what() << '\n';
    }
}

void checkpointer_tp::write_finished(const done_slices_tp& done)
{
    try {
        write(done);
    } catch (const checkpoint_error_tp& e) {
        std::cerr << "vpscan: " << e.what() << " (the table is complete)\n";
    }
}

namespace {

// The checkpoint to go on from, checked against this run, into `done`.
// Throws checkpoint_error_tp.
void resume(done_slices_tp& done, const run_settings_tp& settings)
{
    const checkpoint_tp c = read_checkpoint(settings.resume_path);
    // Has to come before add, which merges into `done` with no way back.
    check_same_run(c, settings.version, settings.n_steps, settings.n_bins, settings.arithmetic, settings.vp_max,
                   &settings.table);
    if (!done.add(c.slices, c.records))
        throw checkpoint_error_tp("it is damaged (a record does not lie on this grid or in its bin)");
}

}  // namespace

bool prepare(done_slices_tp& done, const run_settings_tp& settings, checkpointer_tp& checkpointer,
             bool writes)
{
    if (!settings.resume_path.empty()) {
        try {
            resume(done, settings);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: cannot resume from " << settings.resume_path << ": " << e.what()
                      << '\n';
            return false;
        }
    }
    // Follows the resume, so the file already holds the resumed slices and may replace the one
    // just read. A path that cannot be written ends the run here, before any scanning.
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

void report_interruption(const done_slices_tp& done, checkpointer_tp& checkpointer)
{
    if (checkpointer.enabled())
        checkpointer.write_interrupted(done, interrupting_signal_name());
    else
        std::cerr << "vpscan: interrupted by " << interrupting_signal_name() << ": no table written\n";
}

}  // namespace run
