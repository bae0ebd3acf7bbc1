// The table of a refined run: every bin of the store refined, with what the
// refinement cost on standard error.
#pragma once

#include "vpscan/frontier/refine.h"

#include <optional>
#include <vector>

class min_s_vps_tp;

// The store's rows refined; the progress lines ("vpscan: refining K bins on
// T threads", then the time, the bins lowered, the passes, starts and
// evaluations) on standard error.
std::vector<std::optional<frontier::row_tp>> refined_rows(const min_s_vps_tp& store, int n_threads);

// Writes the header and the refined rows to standard output.
void write_refined_table(const min_s_vps_tp& store, int n_threads);
