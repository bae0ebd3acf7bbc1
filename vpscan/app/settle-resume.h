// A resumed run's options: what the command line leaves open is the
// checkpoint's, and a checkpoint of another run is refused before any work.
#pragma once

#include "vpscan/app/command-line.h"

#include <string>

namespace app {

// Before the run, with --resume: every setting of the run and of its table
// that the command line does not give is the checkpoint's (steps, bins,
// arithmetic, vp-max, digits, refinement, certification and its budget,
// output); a file named by both --checkpoint and --resume that does not
// exist yet starts the run afresh (said on standard error where `speak`). A
// checkpoint that cannot be read is left for the runner to report. Throws
// option_error_tp for a budget given to a resumed run that certifies nothing.
void settle_resume(scan_options_tp& options, bool speak);

// After settle_resume: false, with the reason said where `speak`, for a
// checkpoint of another run, so that the refusal comes before any other
// message of the run (the runner reads the whole file later and reports
// the rest).
bool same_run_to_resume(const scan_options_tp& options, bool speak, const std::string& version);

}  // namespace app
