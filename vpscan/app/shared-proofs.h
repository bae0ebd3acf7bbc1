// The proofs of a certified MPI run shared among its ranks: each proves its
// part, and rank 0 gathers them all (the table is the one of a single
// process: every bin's proof is the same wherever it runs).
#pragma once

#include "vpscan/app/certify-options.h"
#include "vpscan/run/processes.h"

#include <cstddef>
#include <string>

class min_s_vps_tp;

namespace app {

// Nothing to share for one process.
shared_bins_tp shared_bins(const run::processes_tp& processes, std::size_t n_bins);

// A rank other than 0 of a certified MPI run: its part of the proofs, its
// progress nowhere (rank 0 writes the progress, the table and the
// checkpoint); its status.
int prove_elsewhere(const min_s_vps_tp& store, const scan_options_tp& options, const char* version,
                    const std::string& description, certificates_tp resumed, const run::processes_tp& processes);

}  // namespace app
