/*
 * Carries bin certificates to and from a checkpoint, so that proofs already made under the same
 * epsilon can be taken up again. Saving flattens the optional per-bin vector into entries that
 * carry their bin number and an outcome word, beside the store's own records; loading spreads them
 * back by bin number. Both directions translate outcomes through the same pair of parallel lists.
 */
#include "vpscan/certify/saved-certificates.h"

#include "vpscan/kept-records.h"
#include "vpscan/min-s-vps.h"

#include <iterator>

namespace certify {

namespace {

// The checkpoint's words for the outcomes, in the order of outcome_tp.
constexpr outcome_tp outcomes[] = {outcome_tp::certified, outcome_tp::not_within, outcome_tp::out_of_time,
                                   outcome_tp::refuted};
// Compares only the lengths: the lists must also agree in order, since both lookups pair them by
// index.
static_assert(std::size(outcomes) == std::size(checkpoint_outcomes));

const char* word_of(outcome_tp outcome)
{
    for (std::size_t i = 0; i < std::size(outcomes); ++i)
        if (outcomes[i] == outcome)
            return checkpoint_outcomes[i];
    return checkpoint_outcomes[0];
}

// An unknown word gives nullopt, which the loader takes as no certificate for that bin.
std::optional<outcome_tp> outcome_of(const std::string& word)
{
    for (std::size_t i = 0; i < std::size(outcomes); ++i)
        if (word == checkpoint_outcomes[i])
            return outcomes[i];
    return std::nullopt;
}

}  // namespace

std::vector<std::optional<certificate_tp>> certificates_in(const checkpoint_tp& checkpoint, double epsilon)
{
    std::vector<std::optional<certificate_tp>> certificates;
    // The match is exact, and a mismatch returns an empty vector rather than n_bins empty entries.
    if (checkpoint.certified_epsilon != epsilon || checkpoint.certificates.empty())
        return certificates;
    certificates.resize(static_cast<std::size_t>(checkpoint.n_bins));
    // Should a bin occur twice, the later entry with a known word wins.
    for (const checkpoint_certificate_tp& saved : checkpoint.certificates)
        if (const std::optional<outcome_tp> outcome = outcome_of(saved.outcome))
            certificates[static_cast<std::size_t>(saved.bin)] = certificate_tp{saved.s_lower, *outcome, saved.boxes};
    return certificates;
}

// Bins without a certificate are left out: {none, c} is saved as one entry with bin 1, and loads
// back at index 1.
void save_certificates(const std::string& path, const min_s_vps_tp& store, const std::string& version,
                       double epsilon, const std::vector<std::optional<certificate_tp>>& certificates)
{
    checkpoint_tp c;
    c.version = version;
    c.n_steps = store.n_steps_mb;
    c.n_bins = static_cast<std::int32_t>(store.bins_mb.size());
    c.arithmetic = store.arithmetic_mb;
    c.vp_max = store.vp_max_mb;
    c.slices.assign(static_cast<std::size_t>(c.n_steps), 1);
    c.records = kept_records(store);
    c.certified_epsilon = epsilon;
    for (std::size_t k = 0; k < certificates.size(); ++k)
        if (const std::optional<certificate_tp>& certificate = certificates[k])
            c.certificates.push_back({static_cast<std::int32_t>(k), word_of(certificate->outcome),
                                      certificate->s_lower, certificate->boxes});
    write_checkpoint(path, c);
}

}  // namespace certify
