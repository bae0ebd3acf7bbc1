// The table of a refined run: every bin of the store refined, with what the
// refinement cost on standard error.
#pragma once

class min_s_vps_tp;

// Writes the header and the refined rows to standard output; the progress
// lines ("vpscan: refining K bins on T threads", then the time, the bins
// lowered, the passes, starts and evaluations) to standard error.
void write_refined_table(const min_s_vps_tp& store, int n_threads);
