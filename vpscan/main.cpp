// vpscan: the least s for each vp bin over a grid of two-branch
// configurations. Without options the fixed grid search (100 steps per index,
// 1000 bins, the compatible arithmetic); table on standard output, progress on
// standard error. The phases: the options, the store, the scan, the
// refinement or the proofs, the table (vpscan/README.md maps the folders,
// docs/hacking.md tells a run's flow).
#include "vpscan/app/arithmetic-warning.h"
#include "vpscan/app/before-the-scan.h"
#include "vpscan/app/command-line.h"
#include "vpscan/app/evaluate-input.h"
#include "vpscan/app/finish-output.h"
#include "vpscan/app/run-settings-of.h"
#include "vpscan/app/scan-progress.h"
#include "vpscan/app/shared-proofs.h"
#include "vpscan/app/table-phases.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/interruption.h"
#include "vpscan/run/processes.h"
#include "vpscan/scan/path-choice.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#ifndef QAVRIN_VERSION
#error "QAVRIN_VERSION is the project's version"
#endif

namespace {

int scan_and_write(app::scan_options_tp options, const run::processes_tp& processes)
{
    const bool fixed = options.is_fixed_run() && processes.size() == 1;
    // First of all, so that a signal in the first moments ends the run as
    // promised, and no checkpoint is left half written.
    if (!fixed)
        run::catch_interruptions();
    app::run_files_tp files;
    if (const int refusal = app::before_the_scan(options, processes, QAVRIN_VERSION, files))
        return refusal;
    const std::string description = app::run_description(options, QAVRIN_VERSION);
    // After a message on a terminal's progress line, a line of its own.
    const char* fresh_line = isatty(STDERR_FILENO) == 1 ? "\n" : "";
    try {
        min_s_vps_tp store(options.n_steps, options.n_bins, options.arithmetic(), options.vp_max);
        // Before the scan, which writes the checkpoint anew when it ends.
        app::certificates_tp resumed = app::resumed_certificates(options);
        if (fixed) {
            store.sample();
        } else {
            run::ignore_broken_pipes();
            app::scan_progress_tp progress(description);
            const run::scan_outcome_tp outcome =
                processes.scan(store, app::run_settings_of(options, QAVRIN_VERSION, progress));
            run::restore_broken_pipes();
            if (!outcome.complete)
                return outcome.status;
        }
        const bool shared_proofs = options.certify_epsilon > 0 && processes.size() > 1;
        if (shared_proofs)
            processes.share_store(store);
        if (!processes.root())
            return shared_proofs ? app::prove_elsewhere(store, options, QAVRIN_VERSION, description,
                                                        std::move(resumed), processes)
                                 : 0;
        app::certified_run_tp certified;
        if (const int status = app::certify_phase(store, options, QAVRIN_VERSION, description, std::move(resumed),
                                                  files.proof.get(), app::shared_bins(processes, store.bins_mb.size()),
                                                  certified))
            return status;
        std::optional<app::refined_rows_tp> refined;
        if (options.refine && !certified.table)
            if (const int status = app::refine_phase(store, options, refined))
                return status;
        const int status = app::write_phase(store, options, description, certified, refined ? &*refined : nullptr,
                                            files);
        // The note only after a table that was written whole.
        if (status == 0 && fixed)
            app::note_the_fixed_tables_wrong_bins(store);
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << fresh_line << "vpscan: not enough memory for " << options.n_steps << " steps and "
                  << options.n_bins << " bins\n";
    } catch (const std::system_error& e) {
        std::cerr << fresh_line << "vpscan: cannot start " << app::threads_of(options) << " threads: " << e.what()
                  << '\n';
    } catch (const std::exception& e) {
        std::cerr << fresh_line << "vpscan: " << e.what() << '\n';
    }
    processes.end_after_failure();
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit (ulimit -f) reached is a failed write with its
    // reason, like a full disk, not a kill that leaves the temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
    const run::processes_tp processes(argc, argv);
    app::scan_options_tp options;
    try {
        options = app::parse_command_line(argc, argv);
    } catch (const app::option_error_tp& e) {
        if (processes.root())
            std::cerr << "vpscan: " << e.what() << "\nTry 'vpscan --help' for more information.\n";
        return 2;
    }
    if (const std::optional<std::string> error = scan::simd_path_choice_error()) {
        if (processes.root())
            std::cerr << "vpscan: " << *error << '\n';
        return 2;
    }
    errno = 0;
    using action_tp = app::scan_options_tp::action_tp;
    if (options.action != action_tp::scan && !processes.root())
        return 0;
    switch (options.action) {
    case action_tp::help:
        std::cout << app::usage_text();
        return app::finish_output("the usage");
    case action_tp::version:
        std::cout << "vpscan " << QAVRIN_VERSION << '\n';
        return app::finish_output("the version");
    case action_tp::evaluate: return app::evaluate_input(options, QAVRIN_VERSION);
    case action_tp::scan: break;
    }
    return scan_and_write(options, processes);
}
