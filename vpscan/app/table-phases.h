// The phases after the scan: the proofs (--certify) or the refinement
// (--refine), each done whole before anything is written (they take long,
// and a signal ends them with no table), then the table.
#pragma once

#include "vpscan/app/before-the-scan.h"
#include "vpscan/app/certify-options.h"
#include "vpscan/frontier/refine.h"

#include <optional>
#include <string>
#include <vector>

class min_s_vps_tp;

namespace app {

using refined_rows_tp = std::vector<std::optional<frontier::row_tp>>;

// --certify: every bin proven into `certified` (nothing without --certify);
// the run's status.
int certify_phase(const min_s_vps_tp& store, const scan_options_tp& options, const char* version,
                  const std::string& description, certificates_tp resumed, certify::proof_file_tp* proof,
                  shared_bins_tp shared, certified_run_tp& certified);

// --refine: every bin's row refined into `refined`; the run's status (a
// stop says so, and where the scan is saved).
int refine_phase(const min_s_vps_tp& store, const scan_options_tp& options, std::optional<refined_rows_tp>& refined);

// The store's table, the refined one or the certified one, on standard
// output or whole into --output's file, and the proofs' file committed; the
// run's status. A run other than the fixed one starts its table with its
// comment line (which counts the bins that the refinement added).
int write_phase(const min_s_vps_tp& store, const scan_options_tp& options, const std::string& description,
                const certified_run_tp& certified, const refined_rows_tp* refined, run_files_tp& files);

}  // namespace app
