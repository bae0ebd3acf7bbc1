// Certificates for every row of a refined table: each occupied bin's claim
// (its range, its refined least s, the multiplier there) proven by
// certify_bin, the bins spread over threads.
#pragma once

#include "vpscan/certify/certificate.h"
#include "vpscan/frontier/refine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace certify {

struct certify_settings_tp {
    double epsilon;              // the gap to prove
    std::int64_t boxes_per_bin;  // each bin's budget in boxes evaluated; 0: none
    int n_threads;               // >= 1
    double vp_max;               // the bins' spread, as the store's
    std::optional<double> seconds_per_bin = std::nullopt;  // a limit by the clock too
    // The ranks of an MPI job share the bins: this one proves bin k where
    // k % ranks == rank (the others are left empty, unless resumed).
    int rank = 0, ranks = 1;
};

// What the threads have done so far, for the progress.
struct certify_progress_tp {
    std::atomic<std::int64_t> bins_done{0}, boxes{0};
    // Bins whose proven bound came out above U, the s of a configuration of
    // the bin: a fault of the enclosures, each said on standard error.
    std::atomic<std::int64_t> faults{0};
};

// The lambda of the row's point: the multiplier of vp <= the bin's upper end
// at the optimum, -(grad s* . grad vp) / |grad vp|^2, or 0 where that is
// negative (any lambda >= 0 gives a valid bound; this one a tight one).
double multiplier_of(const frontier::row_tp& row);

// The claim of a row's bin: its range, U = the row's s, EPS, the multiplier
// and the refined point (for the second-order leaves).
bin_claim_tp claim_of(const frontier::row_tp& row, const frontier::bin_range_tp& range, double epsilon);

// The certificate of every occupied bin (an empty optional where the row
// is not; and where the proofs were stopped before the bin ended: after a
// stop no bin starts). Every bin's proof is the same whatever the thread
// count and the machine; only a bin that runs out of seconds_per_bin
// depends on the machine's speed.
// `resumed` holds the certificates of bins already proven (a resumed run;
// empty or one entry a bin): those bins are not proven again. `finished`, if
// given, is called (from the thread that proved it) with every new one.
// `proven`, if given, has every bin's proof recorded and is called (from the
// thread that proved it) with its claim, certificate and proof; not for a
// bin cut short by the stop.
// Out of memory, no bin starts after it, and std::bad_alloc is thrown once
// every thread has ended (the bins that ended before went to `finished`).
using finished_tp = std::function<void(std::size_t bin, const certificate_tp&)>;
using proven_tp =
    std::function<void(std::size_t bin, const bin_claim_tp&, const certificate_tp&, const bin_proof_tp&)>;
std::vector<std::optional<certificate_tp>> certify_rows(
    const std::vector<std::optional<frontier::row_tp>>& rows, const certify_settings_tp& settings,
    certify_progress_tp* progress, const std::atomic<bool>* stop = nullptr,
    const std::vector<std::optional<certificate_tp>>& resumed = {}, const finished_tp& finished = {},
    const proven_tp& proven = {});

}  // namespace certify
