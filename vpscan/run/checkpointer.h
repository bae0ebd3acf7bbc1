// The checkpoint of a run that keeps one: where, when it is due, and what
// the user is told when it is written at an interruption or at the end; and
// the start of a run from a checkpoint.
#pragma once

#include "vpscan/cli/command-line.h"
#include "vpscan/run/checkpoint.h"
#include "vpscan/run/done-slices.h"

#include <chrono>
#include <string>

class checkpointer_tp {
public:
    // version: the program's, written into every checkpoint.
    checkpointer_tp(const scan_options_tp& options, std::string version);

    bool enabled() const { return !path_mb.empty(); }
    const std::string& path() const { return path_mb; }
    const std::string& version() const { return version_mb; }
    bool due() const { return enabled() && clock_tp::now() - last_mb >= every_mb; }

    // Writes the done slices now; throws checkpoint_error_tp when it cannot.
    void write(const done_slices_tp& done);
    // A periodic one: a failure is reported and the scan goes on (the next
    // one may succeed; the table does not depend on it). True when written.
    bool write_periodic(const done_slices_tp& done);
    // The last one of an interrupted run, and what the user is told.
    void write_interrupted(const done_slices_tp& done, const char* signal_name);
    // The finished state too: resuming from it writes the table at once.
    void write_finished(const done_slices_tp& done);

private:
    using clock_tp = std::chrono::steady_clock;
    const std::string path_mb, version_mb, resume_command_mb;
    const table_settings_tp settings_mb;
    const clock_tp::duration every_mb;
    clock_tp::time_point last_mb;
};

// The settings of the options that shape the table, as a checkpoint keeps them.
table_settings_tp table_settings_of(const scan_options_tp& options);

// The command that goes on from the run's checkpoint after a stop: "vpscan
// --resume FILE --checkpoint FILE", with the threads and the checkpoints'
// interval where given (each word quoted for a shell where it needs it).
std::string resume_command(const scan_options_tp& options);

// Before the run, with --resume: every setting of the run and of its table
// that the command line does not give is the checkpoint's (steps, bins,
// arithmetic, vp-max, digits, refinement, certification and its budget,
// output); a file named by both --checkpoint and --resume that does not
// exist yet starts the run afresh (said on standard error where `speak`). A
// checkpoint that cannot be read is left for prepare() to report. Throws
// option_error_tp for a budget given to a resumed run that certifies nothing.
void settle_resume(scan_options_tp& options, bool speak);

// After settle_resume: false, with the reason said where `speak`, for a
// checkpoint of another run, so that the refusal comes before any other
// message of the run (prepare() reads the whole file later and reports
// the rest).
bool same_run_to_resume(const scan_options_tp& options, bool speak, const std::string& version);

// Resumes (when asked) and writes the first checkpoint (when kept and
// `writes`), before any work; false, with the message written, when either
// fails.
bool prepare(done_slices_tp& done, const scan_options_tp& options, checkpointer_tp& checkpointer,
             bool writes);

// What an interrupted run says: the checkpoint's line where one is kept,
// else "vpscan: interrupted by SIGNAL: no table written".
void report_interruption(const done_slices_tp& done, checkpointer_tp& checkpointer);
