/*
 * Prints at most one line to standard error, after three early returns have ruled out the runs
 * that need none.
 */
#include "vpscan/cli/arithmetic-warning.h"

#include <cstdio>
#include <iostream>

void warn_about_the_compatible_arithmetic(const scan_options_tp& options)
{
    if (options.arithmetic() != arithmetic_tp::compatible)
        return;
    // The default run without --arithmetic stays quiet.
    if (!options.chosen_arithmetic && options.is_default_run())
        return;
    const double error = compatible_error_estimate(options.n_steps);
    // Negated so that a NaN estimate returns too.
    if (!(error > 1e-9))
        return;
    char size[32];
    std::snprintf(size, sizeof size, "%.2g", error);
    std::cerr << "vpscan: warning: the compatible arithmetic's s and vp can be off by up to about "
              << size << " on a grid of " << options.n_steps
              << " steps (the accurate one: 2.2e-16)\n";
}
