// The warning about the compatible arithmetic, once, before the work.
#pragma once

#include "vpscan/cli/command-line.h"

// Where the compatible arithmetic was asked for, or runs on another grid, and
// its error in s can exceed 1e-9: how large it can be, on standard error.
void warn_about_the_compatible_arithmetic(const scan_options_tp& options);
