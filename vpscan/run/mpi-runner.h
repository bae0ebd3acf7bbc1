// The ranks of an MPI job, each on its threads (built only with QAVRIN_MPI).
#pragma once

#include "vpscan/run/mpi-scan.h"
#include "vpscan/run/runner.h"

namespace run {

// Rank 0 writes the progress and the checkpoints and ends with the whole
// store; the others' stores stay empty. Every decision that ends the run
// early is taken together, so that all ranks leave their collective calls
// alike.
scan_outcome_tp scan_over_ranks(min_s_vps_tp& store, const run_settings_tp& settings, const mpi_world_tp& world);

}  // namespace run
