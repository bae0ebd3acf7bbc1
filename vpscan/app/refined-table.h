// The table of a refined run: every bin of the store refined, with what the
// refinement cost on standard error.
#pragma once

#include "vpscan/frontier/refine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class min_s_vps_tp;

namespace app {

// The store's rows refined; the progress lines ("vpscan: refining K bins on
// T threads", then the time, the bins lowered and added, the passes, starts
// and evaluations) on standard error. Nothing (and no second line) when
// `stopped`, looked at before every bin, said so.
std::optional<std::vector<std::optional<frontier::row_tp>>> refined_rows(const min_s_vps_tp& store, int n_threads,
                                                                         bool (*stopped)() = nullptr);

// The bins of the refined rows that the store left empty.
std::int64_t added_bins(const min_s_vps_tp& store, const std::vector<std::optional<frontier::row_tp>>& rows);

// What the comment line says after the run's description of the bins that
// the refinement added: ", N bins added by the refinement", nothing for none.
std::string added_note(std::int64_t added);

// Writes the comment line (unless empty: the description, then added_note),
// the header and the refined rows to standard output.
void write_refined_table(const min_s_vps_tp& store, const std::vector<std::optional<frontier::row_tp>>& refined,
                         const std::string& description);

}  // namespace app
