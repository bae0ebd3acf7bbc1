// A scan's state on disk: the slices done and what they kept, so that a run
// stopped by a wall-time limit, a preemption or a signal goes on where it
// was. Written whole under a temporary name and renamed into place, with a
// checksum; read back only when every line and the checksum agree and the
// run is the same (grid, bins, arithmetic, version, and the settings that
// shape its table).
//
// The file is text, one item a line:
//   vpscan checkpoint 2
//   version 1.2.0
//   steps 400
//   bins 12000
//   arithmetic accurate
//   vp-max 0.0834             only where the bins do not spread over [0, 1]:
//                             the value as %.17g writes it, read back exactly
//   digits 17                 the table's significant digits
//   refine                    only with --refine (or --certify)
//   certify 1e-6 boxes 4000000 seconds 30
//                             only with --certify: EPS as given, the box budget
//                             of a bin, and the clock's limit where one was given
//   output tables/run.txt     only with --output: the name as given, a line
//                             feed written \n and a backslash doubled
//   slices 0110...            one digit per slice, 1: done
//   records 84                then that many lines "bin i_a_0 i_b_0 i_beta_0 i_beta_1 i_gamma_0 i_gamma_1"
//   certified 1e-06 3         only after --certify has proven bins: its EPS (%.17g) and
//                             that many lines "bin outcome s_lower boxes", the outcome
//                             one of certified, not-within, out-of-time, refuted,
//                             out-of-boxes and s_lower as %a writes it
//   checksum 0123456789abcdef FNV-1a (64 bits) of every byte before this line
// A checkpoint of format 1 (the same without the settings' lines) is read
// too: its run's settings are then the command line's.
#pragma once

#include "vpscan/model/arithmetic.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/run/table-settings.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace run {

// A bin's certificate as a checkpoint keeps it (what the words mean is the
// certified frontier's business; the checkpoint checks only their form).
struct checkpoint_certificate_tp {
    std::int32_t bin;
    std::string outcome;
    double s_lower;
    std::int64_t boxes;

    friend bool operator==(const checkpoint_certificate_tp&, const checkpoint_certificate_tp&) = default;
};
inline constexpr const char* checkpoint_outcomes[] = {"certified", "not-within", "out-of-time", "refuted",
                                                      "out-of-boxes"};

struct checkpoint_tp {
    std::string version;
    std::int32_t n_steps = 0;
    std::int32_t n_bins = 0;
    model::arithmetic_tp arithmetic = model::arithmetic_tp::compatible;
    double vp_max = 1;  // the bins over [0, vp_max]
    std::vector<std::uint8_t> slices;  // one per slice, 1: done
    std::vector<store::kept_record_tp> records;
    bool has_settings = true;  // false: format 1, which keeps none
    table_settings_tp settings;
    double certified_epsilon = 0;  // 0: no certificates
    std::vector<checkpoint_certificate_tp> certificates;
};

// A checkpoint that cannot be written, read, or used for this run; the
// message says why, in one line (for reading: without the file's name).
class checkpoint_error_tp : public std::runtime_error {
public:
    explicit checkpoint_error_tp(const std::string& message) : std::runtime_error(message) {}
};

// The file's text, checksum line included.
std::string checkpoint_text(const checkpoint_tp& checkpoint);
// Reads a text made by checkpoint_text; throws checkpoint_error_tp for
// anything else (truncated, damaged, not a checkpoint).
checkpoint_tp parse_checkpoint(const std::string& text);

// Writes it as an atomic file (vpscan/io/atomic-file.h): a reader sees the
// old checkpoint or the new one, never a part, and a path that is not a
// regular file (nor a link to one) is refused; throws checkpoint_error_tp.
void write_checkpoint(const std::string& path, const checkpoint_tp& checkpoint);
checkpoint_tp read_checkpoint(const std::string& path);

// The run a checkpoint is of (version, steps, bins, arithmetic, vp-max),
// from its first lines alone: neither its checksum nor its records are read,
// so that a run can take its settings cheaply before read_checkpoint checks
// the whole. Throws checkpoint_error_tp.
checkpoint_tp read_checkpoint_settings(const std::string& path);

// Refuses (checkpoint_error_tp) a checkpoint of another run, naming every
// field that differs. With `settings`, those of the table too: a refinement
// or a certification may be added to a run that had none, an output file
// named where it had none, and the certification's budget changed (the
// proofs it gives alike are kept); any other difference is another run, and
// so are saved proofs of another EPS (which this run would drop).
void check_same_run(const checkpoint_tp& checkpoint, const std::string& version,
                    std::int32_t n_steps, std::int32_t n_bins, model::arithmetic_tp arithmetic,
                    double vp_max = 1, const table_settings_tp* settings = nullptr);

// The fewest significant digits that read back as `value` (%g).
std::string shortest_decimal(double value);

// FNV-1a, 64 bits.
std::uint64_t fnv1a_64(const std::string& bytes);

}  // namespace run
