// What a runner is asked to do, in its own terms: the grid and bins, the
// threads, the checkpoint kept or resumed, and where the progress goes.
#pragma once

#include "vpscan/model/arithmetic.h"
#include "vpscan/run/checkpoint.h"
#include "vpscan/run/progress-report.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace run {

// The threads a run may ask for, and the checkpoints' interval in seconds.
inline constexpr int max_threads = 1024;
inline constexpr int default_checkpoint_seconds = 300, max_checkpoint_seconds = 86400;

struct run_settings_tp {
    std::int32_t n_steps = 0;
    std::int32_t n_bins = 0;
    model::arithmetic_tp arithmetic = model::arithmetic_tp::accurate;
    double vp_max = 1;
    int n_threads = 1;  // at least 1
    std::string checkpoint_path;  // written now and then; empty: none
    std::chrono::seconds checkpoint_every{default_checkpoint_seconds};
    std::string resume_path;  // the checkpoint to go on from; empty: none
    // What the checkpoints keep of the table's settings, so that a resumed
    // run writes the uninterrupted run's table.
    table_settings_tp table;
    // The command a stopped run tells the user to go on with.
    std::string resume_command;
    std::string version;  // the program's, written into every checkpoint
    progress_report_tp* progress = nullptr;  // never null when a scan runs
};

}  // namespace run
