// SIGINT and SIGTERM: noted, so that a scan ends promptly and says so.
#pragma once

// Installs the handlers; a signal ignored when the program started (SIGINT
// for a background job of a script, nohup) stays ignored.
void catch_interruptions();

// Whether a signal came, its name ("SIGINT" or "SIGTERM"), and the exit
// status of a run it ended: 128 + its number (SIGTERM's where another rank
// had the signal).
bool interrupted();
const char* interrupting_signal_name();
int interrupted_status();
