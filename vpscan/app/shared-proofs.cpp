/*
 * Lets each rank prove its own part of the bins, then gathers the certificates in their saved form
 * and puts them back in order by bin.
 */
#include "vpscan/app/shared-proofs.h"

#include "vpscan/app/saved-certificates.h"
#include "vpscan/min-s-vps.h"

#include <iostream>
#include <sstream>
#include <utility>

namespace app {

shared_bins_tp shared_bins(const run::processes_tp& processes, std::size_t n_bins)
{
    shared_bins_tp shared;
    if (processes.size() == 1)
        return shared;
    shared.rank = processes.rank();
    shared.ranks = processes.size();
    // The processes are captured by reference and must outlive the returned object. A stopped
    // certificate has no saved form, so the stop itself travels through `stopped`.
    shared.combine = [&processes, n_bins](const certificates_tp& mine, bool& stopped) {
        return from_saved_form(processes.gather_certificates(saved_form(mine), stopped), n_bins);
    };
    return shared;
}

int prove_elsewhere(const min_s_vps_tp& store, const scan_options_tp& options, const char* version,
                    const std::string& description, certificates_tp resumed, const run::processes_tp& processes)
{
    std::ostringstream elsewhere;
    std::streambuf* const standard_error = std::cerr.rdbuf(elsewhere.rdbuf());
    // The null pointer stands where certify_phase passes its proof file: this rank writes none.
    const certified_run_tp run = certified_run(options, store, version, std::move(resumed), nullptr, description,
                                               shared_bins(processes, store.bins_mb.size()));
    std::cerr.rdbuf(standard_error);
    return run.status;
}

}  // namespace app
