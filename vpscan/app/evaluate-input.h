// --evaluate: the figures of the rows on standard input, as a table on
// standard output.
#pragma once

#include "vpscan/app/command-line.h"

namespace app {

// The run's status.
int evaluate_input(const scan_options_tp& options, const char* version);

}  // namespace app
