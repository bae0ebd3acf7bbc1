// The table of a certified run: the refined rows with a column s_lower after
// s, proven for every bin; the progress of the proofs on standard error.
#pragma once

#include "vpscan/certify/certificate.h"
#include "vpscan/frontier/refine.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class min_s_vps_tp;

namespace certify {
class proof_file_tp;
}  // namespace certify

namespace app {

inline constexpr const char* certified_table_header =
    "# entry vp s s_lower a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1\n";

struct certified_table_tp {
    std::vector<std::optional<frontier::row_tp>> rows;
    std::vector<std::optional<certify::certificate_tp>> certificates;
    bool complete = false;  // false: interrupted() said so before the end, or
    bool out_of_memory = false;  // the proofs ran out of memory (the bins proven are saved)
    std::int64_t bins = 0;  // occupied bins
    std::int64_t added = 0;  // of them, those the refinement filled
};

using certificates_tp = std::vector<std::optional<certify::certificate_tp>>;

// The ranks of an MPI job share the bins: each proves every ranks-th, and
// `combine` (called on every rank, with its certificates and whether it was
// stopped) returns all of them on rank 0, and sets `stopped` on every rank
// when any rank was.
struct shared_bins_tp {
    int rank = 0, ranks = 1;
    std::function<certificates_tp(const certificates_tp& mine, bool& stopped)> combine;
};

struct certify_request_tp {
    double epsilon;
    std::string epsilon_text;  // as the user wrote it
    std::int64_t boxes_per_bin;
    std::optional<double> seconds_per_bin;  // a limit by the clock too
    int n_threads;
    bool (*interrupted)();  // looked at every 50 ms; true ends the proofs
    certificates_tp resumed;  // bins already proven, by bin (a resumed run)
    // Called with every bin's certificate so far (the resumed ones too)
    // every save_every_seconds and once at the end, stopped or not; none if
    // empty.
    std::function<void(const certificates_tp&)> save;
    double save_every_seconds = 300;
    // --proof: every bin's proof goes there as it ends (the file begins
    // with `description`); none if null.
    certify::proof_file_tp* proof = nullptr;
    std::string description;
    shared_bins_tp shared;
};

// Refines the store's rows (as --refine) and certifies every bin, with the
// progress on standard error: on a terminal a line kept up to date, in a log
// a line every 30 seconds, and a summary at the end.
certified_table_tp certified_table(const min_s_vps_tp& store, const certify_request_tp& request);

// The header, the rows with s_lower, and a last comment line counting the
// bins not certified to EPS, if any.
void write_certified_table(std::ostream& out, const certified_table_tp& table,
                           const certify_request_tp& request);

}  // namespace app
