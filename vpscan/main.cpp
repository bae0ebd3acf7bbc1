// vpscan: the least s for each vp bin over a grid of two-branch
// configurations. Without options the fixed grid search (100 steps per index,
// 1000 bins, the specified arithmetic); table on standard output, progress on
// standard error.
#include "command-line.h"
#include "min-s-vps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#ifndef QAVRIN_VERSION
#error "QAVRIN_VERSION is the project's version"
#endif

namespace {

// The table is only worth something complete: a write error (a full disk, a
// closed pipe end) must not end in exit status 0.
bool standard_output_took_everything()
{
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && std::cout && !std::ferror(stdout);
}

// errno is cleared before anything is written, so that after a failure it
// still names the first failing write.
int finish_output(const char* what)
{
    if (standard_output_took_everything())
        return 0;
    const int error_number = errno;
    std::cerr << "vpscan: writing " << what << " to standard output failed"
              << (error_number ? ": " : "") << (error_number ? std::strerror(error_number) : "")
              << '\n';
    return 1;
}

// The specified arithmetic where it was asked for or where it runs on
// another grid: how far its figures may be off, once, before the work.
void warn_about_the_specified_arithmetic(const scan_options_tp& options)
{
    if (options.arithmetic() != arithmetic_tp::specified)
        return;
    if (!options.chosen_arithmetic && options.is_default_run())
        return;
    const double error = specified_error_estimate(options.n_steps);
    if (!(error > 1e-9))
        return;
    char size[32];
    std::snprintf(size, sizeof size, "%.2g", error);
    std::cerr << "vpscan: warning: the specified arithmetic's s and vp can be off by up to about "
              << size << " on a grid of " << options.n_steps
              << " steps (the accurate one: 2.2e-16)\n";
}

// Progress as the fixed run writes it, with the run's description in place
// of the step count alone.
void sample_with_description(min_s_vps_tp& store, const std::string& description)
{
    std::cerr << description << ':' << std::flush;
    for (std::int32_t i_a_0 = 0; i_a_0 < store.n_steps_mb; ++i_a_0) {
        std::cerr << ' ' << i_a_0 << std::flush;
        store.sample_slice(i_a_0);
    }
    std::cerr << '\n' << std::flush;
}

int scan(const scan_options_tp& options)
{
    warn_about_the_specified_arithmetic(options);
    const std::string description = run_description(options, QAVRIN_VERSION);
    try {
        min_s_vps_tp store(options.n_steps, options.n_bins, options.arithmetic());
        if (options.is_default_run())
            store.sample();
        else
            sample_with_description(store, description);
        errno = 0;
        if (!options.is_default_run()) {
            std::cout << "# " << description << '\n';
            std::cout.precision(options.digits);
        }
        store.output();
    } catch (const std::bad_alloc&) {
        std::cerr << "\nvpscan: not enough memory for " << options.n_steps << " steps and "
                  << options.n_bins << " bins\n";
        return 1;
    }
    return finish_output("the table");
}

}  // namespace

int main(int argc, char** argv)
{
    scan_options_tp options;
    try {
        options = parse_command_line(argc, argv);
    } catch (const option_error_tp& e) {
        std::cerr << "vpscan: " << e.what() << '\n' << usage_text();
        return 2;
    }
    errno = 0;
    switch (options.action) {
    case scan_options_tp::action_tp::help:
        std::cout << usage_text();
        return finish_output("the usage");
    case scan_options_tp::action_tp::version:
        std::cout << "vpscan " << QAVRIN_VERSION << '\n';
        return finish_output("the version");
    case scan_options_tp::action_tp::scan: break;
    }
    return scan(options);
}
