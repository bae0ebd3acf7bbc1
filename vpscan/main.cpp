// vpscan: the least s for each vp bin over a grid of two-branch
// configurations. Without options the fixed grid search (100 steps per index,
// 1000 bins, the compatible arithmetic); table on standard output, progress on
// standard error. The phases: the options, the warning, the runner, the
// table (vpscan/README.md maps the folders).
#include "vpscan/certify/certified-table.h"
#include "vpscan/certify/certify-options.h"
#include "vpscan/certify/proof-file.h"
#include "vpscan/certify/saved-certificates.h"
#include "vpscan/cli/arithmetic-warning.h"
#include "vpscan/cli/command-line.h"
#include "vpscan/cli/finish-output.h"
#include "vpscan/cli/memory-need.h"
#include "vpscan/cli/run-settings-of.h"
#include "vpscan/cli/scan-progress.h"
#include "vpscan/cli/settle-resume.h"
#include "vpscan/cli/table-file.h"
#include "vpscan/frontier/evaluate-rows.h"
#include "vpscan/frontier/refined-table.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/interruption.h"
#include "vpscan/run/processes.h"
#include "vpscan/scan/path-choice.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef QAVRIN_VERSION
#error "QAVRIN_VERSION is the project's version"
#endif

namespace {

using refined_rows_tp = std::vector<std::optional<frontier::row_tp>>;

// The store's table, the refined one or the certified one; a run other than
// the fixed one starts it with its comment line (which counts the bins that
// the refinement added).
void write_table(const min_s_vps_tp& store, const scan_options_tp& options, const std::string& description,
                 const certify::certified_run_tp& certified, const refined_rows_tp* refined)
{
    const bool fixed = options.is_fixed_run();
    if (!fixed)
        std::cout.precision(options.digits);
    if (refined) {
        write_refined_table(store, *refined, fixed ? "" : description);
        return;
    }
    if (!fixed)
        std::cout << "# " << description << (certified.table ? added_note(certified.table->added) : "") << '\n';
    if (certified.table)
        certify::write_certified_table(std::cout, *certified.table, certified.request);
    else
        store.output();
}

// The table, on standard output or whole into --output's file; its status.
// A certified table is proven before anything is written (it takes long, and
// a signal ends it with no table).
int write_table_whole(const min_s_vps_tp& store, const scan_options_tp& options,
                      const std::string& description, table_file_tp* file, certify::certificates_tp resumed,
                      certify::proof_file_tp* proof, certify::shared_bins_tp shared)
{
    const certify::certified_run_tp certified = [&] {
        try {
            return certify::certified_run(options, store, QAVRIN_VERSION, std::move(resumed), proof, description,
                                          std::move(shared));
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("not enough memory to certify " + std::to_string(options.n_bins) + " bins");
        }
    }();
    if (certified.status != 0)
        return certified.status;
    // The refined rows, like the proofs, before anything is written.
    std::optional<refined_rows_tp> refined;
    if (options.refine && !certified.table) {
        try {
            refined = refined_rows(store, threads_of(options), interrupted);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("not enough memory to refine " + std::to_string(options.n_bins) + " bins");
        }
        if (!refined) {
            std::cerr << "vpscan: interrupted by " << interrupting_signal_name() << " while refining: no table written";
            if (!options.checkpoint_path.empty())
                std::cerr << "; the scan is saved in " << options.checkpoint_path << " (" << resume_command(options)
                          << " goes on)";
            std::cerr << '\n';
            return interrupted_status();
        }
    }
    std::streambuf* const standard_output = std::cout.rdbuf();
    if (file)
        std::cout.rdbuf(file->buffer());
    errno = 0;
    write_table(store, options, description, certified, refined ? &*refined : nullptr);
    if (!file) {
        const int status = finish_output("the table");
        return status == 0 && proof && !proof->commit() ? 1 : status;
    }
    // The file's own failures (a full disk) come from its commit, which
    // names the file; the stream's state goes with the buffer given back.
    std::cout.rdbuf(standard_output);
    if (!file->commit())
        return 1;
    return proof && !proof->commit() ? 1 : 0;
}

// The bins of a certified run shared among the ranks of an MPI job: each
// proves its part, and rank 0 gathers them all (the table is the one of a
// single process: every bin's proof is the same wherever it runs).
certify::shared_bins_tp shared_bins(const processes_tp& processes, std::size_t n_bins)
{
    certify::shared_bins_tp shared;
    if (processes.size() == 1)
        return shared;
    shared.rank = processes.rank();
    shared.ranks = processes.size();
    shared.combine = [&processes, n_bins](const certify::certificates_tp& mine, bool& stopped) {
        return certify::from_saved_form(processes.gather_certificates(certify::saved_form(mine), stopped), n_bins);
    };
    return shared;
}

// A rank other than 0 of a certified MPI run: its part of the proofs, its
// progress nowhere (rank 0 writes the progress, the table and the checkpoint).
int prove_elsewhere(const min_s_vps_tp& store, const scan_options_tp& options, const std::string& description,
                    certify::certificates_tp resumed, const processes_tp& processes)
{
    std::ostringstream elsewhere;
    std::streambuf* const standard_error = std::cerr.rdbuf(elsewhere.rdbuf());
    const certify::certified_run_tp run = certify::certified_run(
        options, store, QAVRIN_VERSION, std::move(resumed), nullptr, description,
        shared_bins(processes, store.bins_mb.size()));
    std::cerr.rdbuf(standard_error);
    return run.status;
}

int scan(scan_options_tp options, const processes_tp& processes)
{
    const bool fixed = options.is_fixed_run() && processes.size() == 1;
    // First of all, so that a signal in the first moments ends the run as
    // promised, and no checkpoint is left half written.
    if (!fixed)
        catch_interruptions();
    try {
        // The checkpoint's settings first: its output file among them.
        settle_resume(options, processes.root());
        // A resumed run's EPS is its checkpoint's.
        if (!options.proof_path.empty() && options.certify_epsilon <= 0)
            throw option_error_tp("--proof needs --certify");
    } catch (const option_error_tp& e) {
        if (processes.root())
            std::cerr << "vpscan: " << e.what() << '\n';
        return 2;
    }
    // Before any work: a run whose memory the process may not have.
    if (const std::optional<std::string> refusal = memory_refusal(options, threads_of(options))) {
        if (processes.root())
            std::cerr << "vpscan: " << *refusal << '\n';
        return 1;
    }
    std::unique_ptr<table_file_tp> file;
    if (processes.root() && !options.output_path.empty()) {
        std::string error;
        if (!(file = table_file_tp::open(options.output_path, error))) {
            std::cerr << "vpscan: cannot write the table to " << options.output_path << ": " << error << '\n';
            return 1;
        }
    }
    if (!options.proof_path.empty() && processes.size() > 1) {
        // Each rank proves its own bins, and a proof is written by the one
        // process that holds the file.
        if (processes.root())
            std::cerr << "vpscan: --proof needs a single process, not " << processes.size() << '\n';
        return 2;
    }
    std::unique_ptr<certify::proof_file_tp> proof;
    if (processes.root() && !options.proof_path.empty()) {
        std::string error;
        if (!(proof = certify::proof_file_tp::open(options.proof_path, error))) {
            std::cerr << "vpscan: cannot write the proof to " << options.proof_path << ": " << error << '\n';
            return 1;
        }
    }
    if (!same_run_to_resume(options, processes.root(), QAVRIN_VERSION))
        return 1;
    if (processes.root())
        warn_about_the_compatible_arithmetic(options);
    const std::string description = run_description(options, QAVRIN_VERSION);
    // After a message on a terminal's progress line, a line of its own.
    const char* fresh_line = isatty(STDERR_FILENO) == 1 ? "\n" : "";
    try {
        min_s_vps_tp store(options.n_steps, options.n_bins, options.arithmetic(), options.vp_max);
        // Before the scan, which writes the checkpoint anew when it ends.
        certify::certificates_tp resumed = certify::resumed_certificates(options);
        if (fixed) {
            store.sample();
        } else {
            ignore_broken_pipes();
            scan_progress_tp progress(description);
            const scan_outcome_tp outcome =
                processes.scan(store, run_settings_of(options, QAVRIN_VERSION, progress));
            restore_broken_pipes();
            if (!outcome.complete)
                return outcome.status;
        }
        const bool shared_proofs = options.certify_epsilon > 0 && processes.size() > 1;
        if (shared_proofs)
            processes.share_store(store);
        if (!processes.root())
            return shared_proofs ? prove_elsewhere(store, options, description, std::move(resumed), processes) : 0;
        const int status = write_table_whole(store, options, description, file.get(), std::move(resumed),
                                             proof.get(), shared_bins(processes, store.bins_mb.size()));
        // The note only after a table that was written whole.
        if (status == 0 && fixed)
            note_the_fixed_tables_wrong_bins(store);
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << fresh_line << "vpscan: not enough memory for " << options.n_steps << " steps and "
                  << options.n_bins << " bins\n";
    } catch (const std::system_error& e) {
        std::cerr << fresh_line << "vpscan: cannot start " << threads_of(options) << " threads: " << e.what()
                  << '\n';
    } catch (const std::exception& e) {
        std::cerr << fresh_line << "vpscan: " << e.what() << '\n';
    }
    processes.end_after_failure();
    return 1;
}

// --evaluate: the figures of the rows on standard input.
int evaluate(const scan_options_tp& options)
{
    std::ostringstream comment;
    comment << "vpscan " << QAVRIN_VERSION << ", figures of standard input's rows, "
            << options.n_bins << " bins, accurate arithmetic";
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
    return status != 0 ? status : finish_output("the table");
}

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit (ulimit -f) reached is a failed write with its
    // reason, like a full disk, not a kill that leaves the temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
    const processes_tp processes(argc, argv);
    scan_options_tp options;
    try {
        options = parse_command_line(argc, argv);
    } catch (const option_error_tp& e) {
        if (processes.root())
            std::cerr << "vpscan: " << e.what() << "\nTry 'vpscan --help' for more information.\n";
        return 2;
    }
    if (const std::optional<std::string> error = simd_path_choice_error()) {
        if (processes.root())
            std::cerr << "vpscan: " << *error << '\n';
        return 2;
    }
    errno = 0;
    if (options.action != scan_options_tp::action_tp::scan && !processes.root())
        return 0;
    switch (options.action) {
    case scan_options_tp::action_tp::help:
        std::cout << usage_text();
        return finish_output("the usage");
    case scan_options_tp::action_tp::version:
        std::cout << "vpscan " << QAVRIN_VERSION << '\n';
        return finish_output("the version");
    case scan_options_tp::action_tp::evaluate: return evaluate(options);
    case scan_options_tp::action_tp::scan: break;
    }
    return scan(options, processes);
}
