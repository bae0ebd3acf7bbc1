// What a run's options ask of --certify: the gap, the budget, the threads,
// and with --checkpoint the proofs saved there as they end (a --resume of
// such a checkpoint with the same EPS goes on from them).
#pragma once

#include "vpscan/app/certified-table.h"

#include <optional>
#include <string>

class min_s_vps_tp;

namespace app {

struct scan_options_tp;

// The certificates a --resume checkpoint holds for this EPS; read before the
// scan, which writes the checkpoint anew when it ends.
certificates_tp resumed_certificates(const scan_options_tp& options);

// A run's proofs: what --certify asked for, and the table proven, before
// anything is written (none without --certify). Stopped by SIGINT or SIGTERM,
// it says so ("vpscan: interrupted by SIGNAL while certifying: no table
// written", and where the bins proven are saved) and `status` is the run's
// exit status; 0 otherwise.
struct certified_run_tp {
    certify_request_tp request;
    std::optional<certified_table_tp> table;
    int status = 0;
};
// With `proof` (--proof), every bin is proven here, the ones a checkpoint
// holds too, so that the file has every bin's proof.
// With `shared`, this process proves its share of the bins (only rank 0
// saves the checkpoint and reports).
certified_run_tp certified_run(const scan_options_tp& options, const min_s_vps_tp& store, const char* version,
                               certificates_tp resumed, certify::proof_file_tp* proof = nullptr,
                               const std::string& description = {}, shared_bins_tp shared = {});

}  // namespace app
