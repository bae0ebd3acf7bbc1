// What a run's options ask of --certify: the gap, the budget, the threads,
// and with --checkpoint the proofs saved there as they end (a --resume of
// such a checkpoint with the same EPS goes on from them).
#pragma once

#include "vpscan/certify/certified-table.h"

class min_s_vps_tp;
struct scan_options_tp;

namespace certify {

// The certificates a --resume checkpoint holds for this EPS; read before the
// scan, which writes the checkpoint anew when it ends.
certificates_tp resumed_certificates(const scan_options_tp& options);

certify_request_tp certify_request(const scan_options_tp& options, const min_s_vps_tp& store, const char* version,
                                   bool (*interrupted)(), certificates_tp resumed);

// "vpscan: interrupted by SIGNAL while certifying: no table written", and
// where the bins proven are saved.
void report_interruption(const scan_options_tp& options, const char* signal_name);

}  // namespace certify
