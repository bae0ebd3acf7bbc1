// The end of a program's output: a table is only worth something complete.
#pragma once

namespace app {

// Flushes standard output; 0 when it took everything, else 1 with "vpscan:
// writing WHAT to standard output failed: REASON" on standard error (a full
// disk, a closed pipe end). errno must have been cleared before the first
// write, so that it still names the first failing one.
int finish_output(const char* what);

}  // namespace app
