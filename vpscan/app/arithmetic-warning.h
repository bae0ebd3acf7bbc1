// The warning about the compatible arithmetic, once, before the work.
#pragma once

#include "vpscan/app/command-line.h"
#include "vpscan/min-s-vps.h"

namespace app {

// Where the compatible arithmetic was asked for, or runs on another grid, and
// its error in s can exceed 1e-9: how large it can be, on standard error.
void warn_about_the_compatible_arithmetic(const scan_options_tp& options);

// After the fixed run, whose table is pinned bit for bit: one line naming
// the bins whose s the compatible arithmetic gets wrong by more than 1e-9
// (bin 83's is negative), the worst with its exact s, and the options that
// give the accurate frontier. Nothing where every bin is right.
void note_the_fixed_tables_wrong_bins(const min_s_vps_tp& store);

}  // namespace app
