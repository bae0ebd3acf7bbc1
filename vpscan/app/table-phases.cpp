/*
 * Does the long work that follows a scan, then writes the one table it leads to. certify_phase and
 * refine_phase fill the caller's results and return a status; write_phase takes both results and
 * prefers the refined table, then the certified one, then the store's own. Tables go through
 * std::cout, whose buffer is pointed at the output file when there is one. The proofs' file is
 * committed last, and only after the table succeeded.
 */
#include "vpscan/app/table-phases.h"

#include "vpscan/app/finish-output.h"
#include "vpscan/app/refined-table.h"
#include "vpscan/app/run-settings-of.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/interruption.h"

#include <cerrno>
#include <iostream>
#include <new>
#include <stdexcept>
#include <utility>

namespace app {

int certify_phase(const min_s_vps_tp& store, const scan_options_tp& options, const char* version,
                  const std::string& description, certificates_tp resumed, certify::proof_file_tp* proof,
                  shared_bins_tp shared, certified_run_tp& certified)
{
    // bad_alloc carries no size, so it is replaced by an error that names the number of bins.
    try {
        certified = certified_run(options, store, version, std::move(resumed), proof, description, std::move(shared));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("not enough memory to certify " + std::to_string(options.n_bins) + " bins");
    }
    return certified.status;
}

int refine_phase(const min_s_vps_tp& store, const scan_options_tp& options, std::optional<refined_rows_tp>& refined)
{
    try {
        refined = refined_rows(store, threads_of(options), run::interrupted);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("not enough memory to refine " + std::to_string(options.n_bins) + " bins");
    }
    // An empty result means that the refinement was interrupted before its rows were complete.
    if (refined)
        return 0;
    std::cerr << "vpscan: interrupted by " << run::interrupting_signal_name() << " while refining: no table written";
    if (!options.checkpoint_path.empty())
        std::cerr << "; the scan is saved in " << options.checkpoint_path << " (" << resume_command(options)
                  << " goes on)";
    std::cerr << '\n';
    return run::interrupted_status();
}

namespace {

void write_table(const min_s_vps_tp& store, const scan_options_tp& options, const std::string& description,
                 const certified_run_tp& certified, const refined_rows_tp* refined)
{
    const bool fixed = options.is_fixed_run();
    if (!fixed)
        std::cout.precision(options.digits);
    if (refined) {
        // The description goes along as an argument, and the return keeps the comment line below
        // from being written as well.
        write_refined_table(store, *refined, fixed ? "" : description);
        return;
    }
    if (!fixed)
        std::cout << "# " << description << (certified.table ? added_note(certified.table->added) : "") << '\n';
    if (certified.table)
        write_certified_table(std::cout, *certified.table, certified.request);
    else
        store.output();
}

}  // namespace

int write_phase(const min_s_vps_tp& store, const scan_options_tp& options, const std::string& description,
                const certified_run_tp& certified, const refined_rows_tp* refined, run_files_tp& files)
{
    std::streambuf* const standard_output = std::cout.rdbuf();
    if (files.table)
        std::cout.rdbuf(files.table->buffer());
    // Cleared just before the writing, so that an errno left by earlier work is not taken for the
    // cause of a failed write.
    errno = 0;
    write_table(store, options, description, certified, refined);
    certify::proof_file_tp* const proof = files.proof.get();
    if (!files.table) {
        const int status = finish_output("the table");
        // A failed table keeps its own status and leaves the proofs uncommitted; a good table with
        // failed proofs gives 1.
        return status == 0 && proof && !proof->commit() ? 1 : status;
    }
    // The file's own failures (a full disk) come from its commit, which
    // names the file; the stream's state goes with the buffer given back.
    std::cout.rdbuf(standard_output);
    // The order matters: when the table's commit fails, no new proofs are left beside a missing
    // table. A committed table stays even if the proofs then fail.
    if (!files.table->commit())
        return 1;
    return proof && !proof->commit() ? 1 : 0;
}

}  // namespace app
