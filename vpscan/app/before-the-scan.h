// What a scan settles and opens before any work: a resumed run's options,
// the refusals that need no work (memory, --proof on several processes, a
// checkpoint of another run), the table's and the proofs' files, and the
// warning about the compatible arithmetic.
#pragma once

#include "vpscan/app/command-line.h"
#include "vpscan/app/table-file.h"
#include "vpscan/certify/proof-file.h"
#include "vpscan/run/processes.h"

#include <memory>
#include <string>

namespace app {

// The files a run writes whole at its end (none where not asked for, and on
// the ranks other than the first).
struct run_files_tp {
    std::unique_ptr<table_file_tp> table;
    std::unique_ptr<certify::proof_file_tp> proof;
};

// 0 when the scan may begin, else the run's exit status, its message
// written (by the first rank only).
int before_the_scan(scan_options_tp& options, const run::processes_tp& processes, const std::string& version,
                    run_files_tp& files);

}  // namespace app
