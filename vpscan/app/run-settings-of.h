// The runner's settings from the options: what the engine is asked to do,
// in its own terms.
#pragma once

#include "vpscan/app/command-line.h"
#include "vpscan/run/run-settings.h"

#include <string>

namespace app {

// The threads a run uses: --threads, or every usable processor for 0.
int threads_of(const scan_options_tp& options);

// The settings of the options that shape the table, as a checkpoint keeps them.
run::table_settings_tp table_settings_of(const scan_options_tp& options);

// The command that goes on from the run's checkpoint after a stop: "vpscan
// --resume FILE --checkpoint FILE", with the threads and the checkpoints'
// interval where given (each word quoted for a shell where it needs it).
std::string resume_command(const scan_options_tp& options);

// Everything the runner needs of the options; `version` goes into the
// checkpoints, and the progress is told to `progress`.
run::run_settings_tp run_settings_of(const scan_options_tp& options, const std::string& version,
                                run::progress_report_tp& progress);

}  // namespace app
