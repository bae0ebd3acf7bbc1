/*
 * Carries the options over to frontier::evaluate_rows, which reads standard input and writes the
 * table, and makes the run's status from its result and the final flush.
 */
#include "vpscan/app/evaluate-input.h"

#include "vpscan/app/finish-output.h"
#include "vpscan/frontier/evaluate-rows.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace app {

int evaluate_input(const scan_options_tp& options, const char* version)
{
    std::ostringstream comment;
    comment << "vpscan " << version << ", figures of standard input's rows, " << options.n_bins
            << " bins, accurate arithmetic";
    if (options.vp_max != 1)
        comment << ", vp up to " << options.vp_max_text;
    frontier::evaluate_settings_tp settings;
    settings.n_bins = static_cast<std::size_t>(options.n_bins);
    settings.vp_max = options.vp_max;
    settings.digits = options.digits;
    settings.comment = comment.str();
    settings.any = options.any_configuration;
    settings.input_file = stdin;  // std::cin reads through it
    const int status = frontier::evaluate_rows(std::cin, std::cout, std::cerr, settings);
    // A failed evaluation keeps its own status; the output is checked only after a successful one,
    // so its failure can't hide the first.
    return status != 0 ? status : finish_output("the table");
}

}  // namespace app
