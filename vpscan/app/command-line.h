// vpscan's command line read (from the option table, option-table.h), its
// usage text, and the line that says what a run is.
#pragma once

#include "vpscan/app/scan-options.h"

#include <string>

namespace app {

// Reads argv[1 ... argc - 1]: "--name value" or "--name=value", each option
// at most once; --refine, --evaluate and --any take no value; --help and --version
// end the reading.
scan_options_tp parse_command_line(int argc, const char* const* argv);

// The usage text, ending in a line feed.
std::string usage_text();

// The first line of a table other than the fixed one, and of its progress:
// "vpscan VERSION, N steps, B bins, A arithmetic", then ", vp up to V" with
// --vp-max, ", refined" after a refinement and ", certified to EPS" after
// the proofs.
std::string run_description(const scan_options_tp& options, const char* version);

}  // namespace app
