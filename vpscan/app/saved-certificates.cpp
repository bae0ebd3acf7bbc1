#include "vpscan/app/saved-certificates.h"

#include "vpscan/certify/outcome-words.h"
#include "vpscan/store/kept-records.h"
#include "vpscan/min-s-vps.h"

#include <cstdio>
#include <iterator>
#include <string_view>

namespace app {

namespace {

// The checkpoint's words for the outcomes, in the order of certify::outcome_tp.
constexpr certify::outcome_tp outcomes[] = {certify::outcome_tp::certified, certify::outcome_tp::not_within, certify::outcome_tp::out_of_time,
                                   certify::outcome_tp::refuted, certify::outcome_tp::out_of_boxes};
static_assert(std::size(outcomes) == std::size(run::checkpoint_outcomes));
// The proofs' words are the checkpoint's.
constexpr bool same_words()
{
    for (std::size_t i = 0; i < std::size(outcomes); ++i)
        if (std::string_view(certify::outcome_word(outcomes[i])) != run::checkpoint_outcomes[i])
            return false;
    return true;
}
static_assert(same_words());

std::optional<certify::outcome_tp> outcome_of(const std::string& word)
{
    for (std::size_t i = 0; i < std::size(outcomes); ++i)
        if (word == run::checkpoint_outcomes[i])
            return outcomes[i];
    return std::nullopt;
}

// Whether a saved certificate is the one this budget gives. A walk to EPS
// that ended within its share of the limit ends alike under any limit whose
// share is as large. A bin whose walk used its whole share went on with the
// ladder of gaps over what it left open, whatever the ladder reached (the
// gap, EPS, or out of boxes): that holds only under the limit it had, the
// checkpoint's (0: not known). One cut by the clock never for sure.
bool holds_under(const certify::certificate_tp& c, std::int64_t saved_limit, std::int64_t box_limit)
{
    switch (c.outcome) {
    case certify::outcome_tp::out_of_time:
    case certify::outcome_tp::stopped: return false;
    case certify::outcome_tp::out_of_boxes:
    case certify::outcome_tp::certified:
    case certify::outcome_tp::not_within:
    case certify::outcome_tp::refuted: break;
    }
    const bool laddered = c.outcome == certify::outcome_tp::out_of_boxes
                          || (saved_limit > 0 && c.boxes >= certify::boxes_to_epsilon(saved_limit));
    if (laddered)
        return saved_limit > 0 && saved_limit == box_limit;
    return box_limit == 0 || c.boxes <= certify::boxes_to_epsilon(box_limit);
}

}  // namespace

std::vector<std::optional<certify::certificate_tp>> certificates_in(const run::checkpoint_tp& checkpoint, double epsilon,
                                                           std::int64_t box_limit)
{
    if (checkpoint.certified_epsilon != epsilon || checkpoint.certificates.empty())
        return {};
    std::vector<std::optional<certify::certificate_tp>> certificates =
        from_saved_form(checkpoint.certificates, static_cast<std::size_t>(checkpoint.n_bins));
    const std::int64_t saved_limit = checkpoint.has_settings ? checkpoint.settings.certify_boxes : 0;
    for (std::optional<certify::certificate_tp>& c : certificates)
        if (c && !holds_under(*c, saved_limit, box_limit))
            c.reset();
    return certificates;
}

std::vector<run::checkpoint_certificate_tp> saved_form(const std::vector<std::optional<certify::certificate_tp>>& certificates)
{
    std::vector<run::checkpoint_certificate_tp> saved;
    for (std::size_t k = 0; k < certificates.size(); ++k)
        if (const std::optional<certify::certificate_tp>& certificate = certificates[k];
            certificate && certificate->outcome != certify::outcome_tp::stopped)
            saved.push_back({static_cast<std::int32_t>(k), certify::outcome_word(certificate->outcome), certificate->s_lower,
                             certificate->boxes});
    return saved;
}

std::vector<std::optional<certify::certificate_tp>> from_saved_form(const std::vector<run::checkpoint_certificate_tp>& saved,
                                                           std::size_t n_bins)
{
    std::vector<std::optional<certify::certificate_tp>> certificates(n_bins);
    for (const run::checkpoint_certificate_tp& s : saved)
        if (const std::optional<certify::outcome_tp> outcome = outcome_of(s.outcome);
            outcome && s.bin >= 0 && static_cast<std::size_t>(s.bin) < n_bins)
            certificates[static_cast<std::size_t>(s.bin)] = certify::certificate_tp{s.s_lower, *outcome, s.boxes};
    return certificates;
}

void check_resumed(const std::vector<std::optional<frontier::row_tp>>& rows,
                   const std::vector<std::optional<certify::certificate_tp>>& resumed, double epsilon)
{
    for (std::size_t k = 0; k < resumed.size(); ++k) {
        const std::optional<certify::certificate_tp>& c = resumed[k];
        if (!c)
            continue;
        const auto refuse = [&](const std::string& why) {
            char s_lower[32];
            std::snprintf(s_lower, sizeof s_lower, "%.17g", c->s_lower);
            throw untrusted_certificate_tp("the checkpoint's certificate of bin " + std::to_string(k)
                                           + " is not to be trusted: s_lower " + s_lower + " " + why);
        };
        if (k >= rows.size() || !rows[k])
            refuse("for a bin that holds no configuration");
        const double s = rows[k]->s;
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", s);
        // A proof's s_lower is at most the bin's s, and "certified" only when
        // its bound reached U - EPS rounded up.
        if (!(c->s_lower <= s))
            refuse(std::string("is above the bin's s ") + text);
        if (c->outcome == certify::outcome_tp::certified && !(c->s_lower > s - epsilon))
            refuse(std::string("is more than EPS below the bin's s ") + text + ", yet certified");
    }
}

void save_certificates(const std::string& path, const min_s_vps_tp& store, const std::string& version,
                       const run::table_settings_tp& settings, double epsilon,
                       const std::vector<std::optional<certify::certificate_tp>>& certificates)
{
    run::checkpoint_tp c;
    c.version = version;
    c.n_steps = store.n_steps_mb;
    c.n_bins = static_cast<std::int32_t>(store.bins_mb.size());
    c.arithmetic = store.arithmetic_mb;
    c.vp_max = store.vp_max_mb;
    c.slices.assign(static_cast<std::size_t>(c.n_steps), 1);
    c.records = store::kept_records(store);
    c.settings = settings;
    c.certified_epsilon = epsilon;
    c.certificates = saved_form(certificates);
    run::write_checkpoint(path, c);
}

}  // namespace app
