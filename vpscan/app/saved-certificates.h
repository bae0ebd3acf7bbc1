// Certificates in the scan's checkpoint: a long certified run saves the bins
// it has proven with the finished scan, and a run resumed from that
// checkpoint with the same EPS proves only the others.
#pragma once

#include "vpscan/certify/certificate.h"
#include "vpscan/frontier/refine.h"
#include "vpscan/run/checkpoint.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class min_s_vps_tp;

namespace app {

// The certificates a checkpoint holds for a run of this EPS and box limit,
// by bin (empty when it holds none, or those of another EPS): those that the
// limit gives alike; the bins cut short by a smaller budget or by the
// clock are left to be proven again.
std::vector<std::optional<certify::certificate_tp>> certificates_in(const run::checkpoint_tp& checkpoint, double epsilon,
                                                           std::int64_t box_limit);

// A saved certificate that cannot be one: a checkpoint's checksum guards
// against damage, not against an edit that writes the checksum anew, so a
// resumed run checks what it can of each certificate before trusting it.
class untrusted_certificate_tp : public std::runtime_error {
public:
    explicit untrusted_certificate_tp(const std::string& message) : std::runtime_error(message) {}
};

// Throws untrusted_certificate_tp (its message names the bin) when one of the
// resumed certificates says more than a proof of its bin could: s_lower
// above the bin's refined s, a bin "certified" whose s - s_lower exceeds
// EPS, or a certificate of an empty bin (the checkpoint's reader refuses two
// certificates of a bin, and the resume a checkpoint of another EPS).
void check_resumed(const std::vector<std::optional<frontier::row_tp>>& rows,
                   const std::vector<std::optional<certify::certificate_tp>>& resumed, double epsilon);

// Certificates as a checkpoint keeps them (a stopped one is none), and back
// (by bin, n_bins of them); the words of another version are passed over.
std::vector<run::checkpoint_certificate_tp> saved_form(const std::vector<std::optional<certify::certificate_tp>>& certificates);
std::vector<std::optional<certify::certificate_tp>> from_saved_form(const std::vector<run::checkpoint_certificate_tp>& saved,
                                                           std::size_t n_bins);

// Writes the finished scan of `store`, the run's settings and the
// certificates to `path`, as the scan's checkpoint does (whole or not at
// all); throws run::checkpoint_error_tp.
void save_certificates(const std::string& path, const min_s_vps_tp& store, const std::string& version,
                       const run::table_settings_tp& settings, double epsilon,
                       const std::vector<std::optional<certify::certificate_tp>>& certificates);

}  // namespace app
