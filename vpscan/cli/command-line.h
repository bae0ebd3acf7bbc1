// vpscan's options: the grid, the bins, the arithmetic and the digits of the
// table, checked before any work.
#pragma once

#include "vpscan/model/arithmetic.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// The fixed grid search: its table is the one without options.
inline constexpr std::int32_t default_n_steps = 100;
inline constexpr std::int32_t default_n_bins = 1000;
inline constexpr int default_digits = 6;  // the output streams' own default

// The ranges the options accept. The indices and the bin index are 32-bit;
// beyond a million steps the branch tables alone take gigabytes (and the scan,
// whose cost grows about as the step count to the power 3.2, millennia), and a
// bin costs the store and its screen about 40 bytes.
inline constexpr std::int32_t min_n_steps = 2, max_n_steps = 1000000;
inline constexpr std::int32_t min_n_bins = 1, max_n_bins = 100000000;
inline constexpr int min_digits = 1, max_digits = 17;
inline constexpr int max_threads = 1024;
// --vp-max: the bins over [0, V]. At least 0.01 keeps (B - 1) / V below 2^34,
// which the screen's margins need (vpscan/scan/bin-screen.h).
inline constexpr double min_vp_max = 0.01, max_vp_max = 1;  // --threads 0: every processor the process may use
// --checkpoint-every: seconds between checkpoints.
inline constexpr int default_checkpoint_seconds = 300, max_checkpoint_seconds = 86400;
// --certify EPS: from 1e-12 (below that the enclosures' rounding dominates)
// to 1. Each bin's budget is counted in boxes (--certify-boxes), so that the
// table is the same on every machine; the default is about what 120 s a
// bin gave on the machines measured (3.4e5 boxes a second a core): every
// bin of the fixed grid to 1e-6 but the two nearest 1/12 (docs/benchmarks.md).
// --certify-seconds, 0.1 s to a day, adds a limit by the clock.
inline constexpr double min_certify_epsilon = 1e-15, max_certify_epsilon = 1;
inline constexpr std::int64_t default_certify_boxes = 4000000, min_certify_boxes = 1,
                              max_certify_boxes = 1000000000000;
inline constexpr double min_certify_seconds = 0.1, max_certify_seconds = 86400;

struct scan_options_tp {
    // evaluate: the figures of the configurations on standard input.
    enum class action_tp { scan, evaluate, help, version };
    action_tp action = action_tp::scan;
    std::int32_t n_steps = default_n_steps;
    std::int32_t n_bins = default_n_bins;
    std::optional<model::arithmetic_tp> chosen_arithmetic;  // set by --arithmetic
    int digits = default_digits;
    int n_threads = 1;  // 0: every processor the process may use
    std::string checkpoint_path;  // --checkpoint: written now and then; empty: none
    std::string resume_path;      // --resume: the checkpoint to go on from; empty: none
    std::string output_path;      // --output: the table's file; empty: standard output
    std::string proof_path;       // --proof: the certified run's proofs; empty: none
    int checkpoint_seconds = default_checkpoint_seconds;
    bool refine = false;  // --refine: every bin's least s over the continuous families
    bool any_configuration = false;  // --any: --evaluate takes configurations outside the families
    double certify_epsilon = 0;  // --certify: the gap to prove (implies refine); 0: none
    std::string certify_text;    // as given, for the comment line
    std::int64_t certify_boxes = default_certify_boxes;  // --certify-boxes: each bin's budget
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

// Reads argv[1 ... argc - 1]: "--name value" or "--name=value", each option
// at most once; --refine, --evaluate and --any take no value; --help and --version
// end the reading.
scan_options_tp parse_command_line(int argc, const char* const* argv);

// The usage text, ending in a line feed.
std::string usage_text();

// The first line of a table other than the fixed one, and of its progress:
// "vpscan VERSION, N steps, B bins, A arithmetic", then ", vp up to V" with
// --vp-max, ", refined" after a refinement and ", certified to EPS" after
// the proofs.
std::string run_description(const scan_options_tp& options, const char* version);
