#include "vpscan/certify/certify-rows.h"

#include "vpscan/frontier/on-threads.h"
#include "vpscan/model/reduced-problem.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <chrono>
#include <cmath>
#include <new>

namespace certify {

double multiplier_of(const frontier::row_tp& row)
{
    if (row.family == model::family_tp::equal_index)
        return 0;
    const model::reduced_point_tp p = model::reduced_at(model::angles_of(row.family, row.c));
    long double along = 0, norm = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        along += p.ds[j] * p.dvp[j];
        norm += p.dvp[j] * p.dvp[j];
    }
    const double lambda = norm > 0 ? static_cast<double>(-along / norm) : 0;
    return std::isfinite(lambda) && lambda > 0 ? lambda : 0;
}

bin_claim_tp claim_of(const frontier::row_tp& row, const frontier::bin_range_tp& range, double epsilon)
{
    bin_claim_tp claim{range.low, range.high, row.s, epsilon, multiplier_of(row)};
    if (row.family != model::family_tp::equal_index)
        claim.point = model::angles_of(row.family, row.c);
    // The bin of vp = 1/12 holds the equal-index family's s = 0 at vp = 1/12
    // exactly (a_0 = b_0 = 0, a_1 = b_1 = 1, beta_1 = gamma_1): its least s
    // over the families is at most 0, and its row's doubles, a rounding off
    // the family, give about -5e-17. Its proof is that s* >= 0 in the bin.
    if (range.low <= 1.0L / 12 && 1.0L / 12 < range.high) {
        claim.s_upper = 0;
        claim.nonnegative = true;
    }
    return claim;
}

namespace {

// The bin that holds vp = 1/12, where the equal-index family lies.
bool holds_the_equal_index_family(const frontier::bin_range_tp& range)
{
    return range.low <= 1.0L / 12 && 1.0L / 12 < range.high;
}

certificate_tp certify_one(const bin_claim_tp& claim, const certify_settings_tp& settings,
                           certify_progress_tp* progress, const std::atomic<bool>* stop, bin_proof_tp* proof)
{
    budget_tp budget;
    budget.box_limit = settings.boxes_per_bin;
    if (settings.seconds_per_bin)
        budget.deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(*settings.seconds_per_bin));
    budget.boxes_done = progress ? &progress->boxes : nullptr;
    budget.stop = stop;
    certificate_tp c = certify_bin(claim, budget, proof);
    // A bound above U, which a point of the bin attains, cannot be: it is
    // reported as it is, never lowered to U.
    if (c.s_lower > claim.s_upper && c.outcome != outcome_tp::stopped) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "vpscan: the proof of the bin from vp %.17Lg has s_lower %.17g above %.17g, the s of a "
                      "configuration of the bin: a fault of the enclosures\n",
                      claim.vp_low, c.s_lower, claim.s_upper);
        std::cerr << text << std::flush;
        if (progress)
            progress->faults.fetch_add(1);
    }
    // The angles cover the equal-gamma and crossed families. The equal-index
    // family (a_m = b_m) has vp = 1/12 exactly and s >= 0 there: with
    // z = sin^2 phi_m, w = sin^2 psi_m (beta and gamma of branch m),
    //   Q_m = a_m^2 (3/2 + cos(2 phi_m - 2 psi_m) / 2) <= 2 a_m^2,
    // so s = 2/3 - (Q_0 + Q_1) / 3 >= 0, with equality at psi_m = phi_m.
    if (holds_the_equal_index_family({claim.vp_low, claim.vp_high}))
        c.s_lower = std::min(c.s_lower, 0.0);
    return c;
}

}  // namespace

std::vector<std::optional<certificate_tp>> certify_rows(
    const std::vector<std::optional<frontier::row_tp>>& rows, const certify_settings_tp& settings,
    certify_progress_tp* progress, const std::atomic<bool>* stop,
    const std::vector<std::optional<certificate_tp>>& resumed, const finished_tp& finished,
    const proven_tp& proven)
{
    const std::size_t n_bins = rows.size();
    std::vector<std::optional<certificate_tp>> certificates(n_bins);
    std::atomic<std::size_t> next{0};
    // Out of memory in one thread: the others start no new bin.
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < n_bins && !failed;) {
            if (stop && stop->load())
                break;
            if (!rows[k])
                continue;
            if (k < resumed.size() && resumed[k]) {
                certificates[k] = resumed[k];
            } else if (static_cast<int>(k % static_cast<std::size_t>(settings.ranks)) != settings.rank) {
                continue;
            } else {
                const frontier::bin_range_tp range =
                    frontier::bin_range(static_cast<std::int32_t>(k), n_bins, settings.vp_max);
                const bin_claim_tp claim = claim_of(*rows[k], range, settings.epsilon);
                bin_proof_tp proof;
                if (proven && rows[k]->family != model::family_tp::equal_index) {
                    proof.has_witness = true;
                    proof.witness = model::angles_of(rows[k]->family, rows[k]->c);
                }
                certificate_tp c{};
                try {
                    c = certify_one(claim, settings, progress, stop, proven ? &proof : nullptr);
                } catch (const std::bad_alloc&) {
                    failed = true;
                    throw;
                }
                // A proof cut short by the stop is no certificate of the bin.
                if (c.outcome == outcome_tp::stopped)
                    continue;
                certificates[k] = c;
                if (finished)
                    finished(k, c);
                if (proven)
                    proven(k, claim, c, proof);
            }
            if (progress)
                progress->bins_done.fetch_add(1, std::memory_order_relaxed);
        }
    };
    frontier::on_threads(settings.n_threads, n_bins, work);
    return certificates;
}

}  // namespace certify
