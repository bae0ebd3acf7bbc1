// A run's options as read from its command line: the grid, the bins, the
// arithmetic, the digits of the table and what else the run is asked, with
// what was given and what was left to the defaults.
#pragma once

#include "vpscan/min-s-vps.h"
#include "vpscan/model/arithmetic.h"
#include "vpscan/run/run-settings.h"
#include "vpscan/run/table-settings.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace app {

// The fixed grid search: its table is the one without options. The ranges
// the options accept are those of what they set: the store's grid and bins
// (vpscan/min-s-vps.h), the run's threads and checkpoints
// (vpscan/run/run-settings.h), the table's settings
// (vpscan/run/table-settings.h).
inline constexpr std::int32_t default_n_steps = 100;
inline constexpr std::int32_t default_n_bins = 1000;

struct scan_options_tp {
    // evaluate: the figures of the configurations on standard input.
    enum class action_tp { scan, evaluate, help, version };
    action_tp action = action_tp::scan;
    std::int32_t n_steps = default_n_steps;
    std::int32_t n_bins = default_n_bins;
    std::optional<model::arithmetic_tp> chosen_arithmetic;  // set by --arithmetic
    int digits = run::default_digits;
    int n_threads = 1;  // 0: every processor the process may use
    std::string checkpoint_path;  // --checkpoint: written now and then; empty: none
    std::string resume_path;      // --resume: the checkpoint to go on from; empty: none
    std::string output_path;      // --output: the table's file; empty: standard output
    std::string proof_path;       // --proof: the certified run's proofs; empty: none
    int checkpoint_seconds = run::default_checkpoint_seconds;
    bool refine = false;  // --refine: every bin's least s over the continuous families
    bool any_configuration = false;  // --any: --evaluate takes configurations outside the families
    double certify_epsilon = 0;  // --certify: the gap to prove (implies refine); 0: none
    std::string certify_text;    // as given, for the comment line
    std::int64_t certify_boxes = run::default_certify_boxes;  // --certify-boxes: each bin's budget
    bool certify_boxes_given = false;
    std::optional<double> certify_seconds;  // --certify-seconds: a limit by the clock too
    std::string certify_seconds_text;        // as given, for the comment line
    bool n_steps_given = false, n_bins_given = false;  // by --steps, --bins
    bool digits_given = false, threads_given = false, every_given = false;
    double vp_max = 1;       // --vp-max: the bins spread over vp from 0 to it
    std::string vp_max_text;  // as given, for the comment line; empty: not given

    // The chosen one, else accurate with --refine, else compatible for the
    // fixed grid and bins (whose table is pinned bit for bit) and accurate
    // everywhere else.
    model::arithmetic_tp arithmetic() const;
    // The fixed table's grid, bins, arithmetic and digits.
    bool is_default_run() const;
    // The fixed run itself: its table and its progress text exactly (one
    // thread, no checkpoints, no refinement). Every other run writes a
    // comment line before its table and the progress of slices.
    bool is_fixed_run() const
    {
        return is_default_run() && n_threads == 1 && checkpoint_path.empty() && resume_path.empty()
               && !refine;
    }
};

// A bad option or value; the message names the option and what is wrong.
class option_error_tp : public std::runtime_error {
public:
    explicit option_error_tp(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace app
