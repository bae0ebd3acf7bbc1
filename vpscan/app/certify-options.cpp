/*
 * Builds the proofs' request from the command line's options, runs them through certified_table
 * and turns the outcome into messages and an exit status. Certificates travel in a circle: read
 * from the resumed checkpoint, moved into the request, and written back by the request's save
 * function while the proofs run. certify_epsilon above 0 is the mark of a certified run
 * throughout, and without it both public functions return empty results.
 */
#include "vpscan/app/certify-options.h"

#include "vpscan/app/saved-certificates.h"
#include "vpscan/app/command-line.h"
#include "vpscan/app/run-settings-of.h"
#include "vpscan/run/interruption.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

namespace app {

certificates_tp resumed_certificates(const scan_options_tp& options)
{
    // An empty list means that every bin starts unproven, so a plain run and an unreadable
    // checkpoint look alike to the caller.
    if (options.certify_epsilon <= 0 || options.resume_path.empty())
        return {};
    try {
        return certificates_in(run::read_checkpoint(options.resume_path), options.certify_epsilon, options.certify_boxes);
    } catch (const run::checkpoint_error_tp&) {
        return {};  // the scan's resume refuses it, and says why
    }
}

namespace {

certify_request_tp certify_request(const scan_options_tp& options, const min_s_vps_tp& store, const char* version,
                                   certificates_tp resumed)
{
    // The values go in by position, in the order of certify_request_tp's fields: a field added in
    // the middle of that struct must be added here at the same place.
    certify_request_tp request{options.certify_epsilon, options.certify_text, options.certify_boxes,
                               options.certify_seconds, threads_of(options), run::interrupted, std::move(resumed), {}, 300,
                               nullptr, {}, {}};
    if (!options.checkpoint_path.empty()) {
        request.save_every_seconds = options.checkpoint_seconds;
        // Path, version and settings are copied into the function, but the store is held by
        // reference: it must outlive the request, which certified_run hands back to its caller.
        request.save = [path = options.checkpoint_path, &store, version = std::string(version),
                        settings = table_settings_of(options),
                        epsilon = options.certify_epsilon](const certificates_tp& certificates) {
            // A failed save costs only the checkpoint, so it is reported and the proofs continue;
            // other exceptions pass through.
            try {
                save_certificates(path, store, version, settings, epsilon, certificates);
            } catch (const run::checkpoint_error_tp& e) {
                std::cerr << "vpscan: " << e.what() << " (the proofs go on)\n";
            }
        };
    }
    return request;
}

void report_interruption(const scan_options_tp& options)
{
    std::cerr << "vpscan: interrupted by " << run::interrupting_signal_name() << " while certifying: no table written";
    if (!options.checkpoint_path.empty())
        std::cerr << "; the bins proven are saved in " << options.checkpoint_path << " ("
                  << resume_command(options) << " goes on)";
    std::cerr << '\n';
}

}  // namespace

certified_run_tp certified_run(const scan_options_tp& options, const min_s_vps_tp& store, const char* version,
                               certificates_tp resumed, certify::proof_file_tp* proof, const std::string& description,
                               shared_bins_tp shared)
{
    certified_run_tp run;
    if (options.certify_epsilon <= 0)
        return run;
    if (proof) {
        // A checkpoint keeps certificates, not their proofs.
        const auto n = std::count_if(resumed.begin(), resumed.end(), [](const auto& c) { return c.has_value(); });
        if (n > 0)
            std::cerr << "vpscan: the " << n << (n == 1 ? " bin" : " bins")
                      << " proven before are proven again, to write their proofs\n";
        // With the list empty no bin counts as proven, so each one yields a proof for the file.
        resumed.clear();
    }
    run.request = certify_request(options, store, version, std::move(resumed));
    // This has to follow certify_request, which sets save on every rank that has a checkpoint
    // path.
    if (shared.rank != 0)
        run.request.save = nullptr;  // rank 0 keeps the checkpoint
    run.request.proof = proof;
    run.request.description = description;
    run.request.shared = std::move(shared);
    run.table = certified_table(store, run.request);
    // Memory is tested before completeness, so a run that ran out gets status 1 and is not
    // reported as interrupted.
    if (run.table->out_of_memory) {
        std::cerr << "vpscan: certification ran out of memory: no table written";
        if (!options.checkpoint_path.empty())
            std::cerr << "; the bins proven are saved in " << options.checkpoint_path;
        std::cerr << '\n';
        run.status = 1;
    } else if (!run.table->complete) {
        // The other ranks stay silent but still take the interrupted status below.
        if (run.request.shared.rank == 0)
            report_interruption(options);
        run.status = run::interrupted_status();
    }
    return run;
}

}  // namespace app
