#include "vpscan/app/before-the-scan.h"

#include "vpscan/app/arithmetic-warning.h"
#include "vpscan/app/memory-need.h"
#include "vpscan/app/run-settings-of.h"
#include "vpscan/app/settle-resume.h"

#include <iostream>
#include <optional>

namespace app {

int before_the_scan(scan_options_tp& options, const run::processes_tp& processes, const std::string& version,
                    run_files_tp& files)
{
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
    if (processes.root() && !options.output_path.empty()) {
        std::string error;
        if (!(files.table = table_file_tp::open(options.output_path, error))) {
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
    if (processes.root() && !options.proof_path.empty()) {
        std::string error;
        if (!(files.proof = certify::proof_file_tp::open(options.proof_path, error))) {
            std::cerr << "vpscan: cannot write the proof to " << options.proof_path << ": " << error << '\n';
            return 1;
        }
    }
    if (!same_run_to_resume(options, processes.root(), version))
        return 1;
    if (processes.root())
        warn_about_the_compatible_arithmetic(options);
    return 0;
}

}  // namespace app
