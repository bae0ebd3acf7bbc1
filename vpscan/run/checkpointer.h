// The checkpoint of a run that keeps one: where, when it is due, and what
// the user is told when it is written at an interruption or at the end; and
// the start of a run from a checkpoint.
#pragma once

#include "vpscan/run/checkpoint.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/run/run-settings.h"

#include <chrono>
#include <string>

namespace run {

class checkpointer_tp {
public:
    explicit checkpointer_tp(const run_settings_tp& settings);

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

// Resumes (when asked) and writes the first checkpoint (when kept and
// `writes`), before any work; false, with the message written, when either
// fails.
bool prepare(done_slices_tp& done, const run_settings_tp& settings, checkpointer_tp& checkpointer,
             bool writes);

// What an interrupted run says: the checkpoint's line where one is kept,
// else "vpscan: interrupted by SIGNAL: no table written".
void report_interruption(const done_slices_tp& done, checkpointer_tp& checkpointer);

}  // namespace run
