// The runners of a scan: this process alone on its threads, or the ranks of
// an MPI job (mpi-runner.h). Each leaves the whole store, or says why not.
#pragma once

#include "vpscan/min-s-vps.h"
#include "vpscan/run/run-settings.h"

namespace run {

// Either the store is complete, or the run ended without a table with
// `status` (1: a checkpoint could not be resumed or written; 128 + signal:
// interrupted), its message written.
struct scan_outcome_tp {
    bool complete;
    int status;
};

// One process: threads, the progress a long run needs, checkpoints, and an
// end on SIGINT or SIGTERM without a table.
scan_outcome_tp scan_in_one_process(min_s_vps_tp& store, const run_settings_tp& settings);

}  // namespace run
