// SIGINT and SIGTERM: noted, so that a scan ends promptly and says so.
#pragma once

namespace run {

// Installs the handlers; a signal ignored when the program started (SIGINT
// for a background job of a script, nohup) stays ignored.
void catch_interruptions();

// Whether a signal came, its name ("SIGINT" or "SIGTERM"), and the exit
// status of a run it ended: 128 + its number (SIGTERM's where another rank
// had the signal).
bool interrupted();

// While a run scans, a reader of standard error that goes away must not end
// it (SIGPIPE): its progress is not worth the table or the checkpoint.
// Ignored from here until restore_broken_pipes(), which puts back what was
// there, before the table is written (a reader of the table that goes away
// ends the run as it would any filter).
void ignore_broken_pipes();
void restore_broken_pipes();
const char* interrupting_signal_name();
int interrupted_status();

}  // namespace run
