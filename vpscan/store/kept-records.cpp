#include "vpscan/store/kept-records.h"

#include "vpscan/s-vp.h"

#include <algorithm>
#include <tuple>
#include <utility>

// Why a table does not depend on timing, thread count, rank count or processor
// =============================================================================
//  - A bin's kept record is a function of the set of configurations offered
//    to it: merge_bin sorts its candidates into grid order (offered_before,
//    a total order on the indices) before applying the store's own rule, so
//    whatever order threads, slices or ranks finish in, the merge sees them
//    as one store offered the whole grid in order would. A thread's or a
//    rank's store is itself one such store over its slices.
//  - The shared kept s (scan/shared-kept.h) only lets a participant skip
//    offers whose lower bound is strictly above an s that some participant
//    has actually kept; those offers lose to that record under the rule
//    whenever they arrive. A participant that reads the shared s late skips
//    less, never more: timing changes the work done, not the set of
//    possible winners.
//  - What travels (checkpoints, MPI messages) is a record's indices; every
//    figure is recomputed from them by rebuilt_record, with the receiving
//    store's arithmetic, bit for bit the figures the scanning participant had.
//  - Every figure is a fixed sequence of correctly rounded operations (the
//    accurate arithmetic's logarithm is its own, artanh.cpp), so the same
//    indices give the same bits on every processor; only the compatible
//    arithmetic calls the C library's x87 logarithm.
//  - The refinement (frontier/refine.cpp) reads the previous pass's rows
//    only and takes its starts in a fixed order; its optimiser has no
//    randomness and no time limit.

namespace store {

namespace {

// Within one (i_a_0, i_b_0, beta_0, beta_1, gamma_0): with equal indices
// gamma_1 runs upwards; otherwise the equal-gamma offer comes before the
// crossed one.
std::int32_t position_at_gamma_0(const s_vp_tp& r)
{
    if (r.i_a_0_mb == r.i_b_0_mb)
        return r.i_gamma_1_mb;
    return r.i_gamma_1_mb == r.i_gamma_0_mb ? 0 : 1;
}

}  // namespace

bool offered_before(const s_vp_tp& x, const s_vp_tp& y)
{
    return std::make_tuple(x.i_a_0_mb, x.i_b_0_mb, x.i_beta_0_mb, x.i_beta_1_mb, x.i_gamma_0_mb,
                           position_at_gamma_0(x))
           < std::make_tuple(y.i_a_0_mb, y.i_b_0_mb, y.i_beta_0_mb, y.i_beta_1_mb,
                             y.i_gamma_0_mb, position_at_gamma_0(y));
}

std::unique_ptr<s_vp_tp> merge_bin(std::vector<std::unique_ptr<s_vp_tp>> candidates)
{
    candidates.erase(std::remove(candidates.begin(), candidates.end(), nullptr), candidates.end());
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& x, const auto& y) { return offered_before(*x, *y); });
    std::unique_ptr<s_vp_tp> kept;
    for (std::unique_ptr<s_vp_tp>& offer : candidates)
        // As try_to_store decides: "not (new >= kept)", so a NaN takes the bin.
        if (!kept || !(offer->s_mb >= kept->s_mb))
            kept = std::move(offer);
    return kept;
}

void merge_into(min_s_vps_tp& whole, min_s_vps_tp& part)
{
    for (std::size_t k = 0; k < whole.bins_mb.size(); ++k) {
        if (!part.bins_mb[k])
            continue;
        std::vector<std::unique_ptr<s_vp_tp>> candidates;
        candidates.push_back(std::move(whole.bins_mb[k]));
        candidates.push_back(std::move(part.bins_mb[k]));
        whole.bins_mb[k] = merge_bin(std::move(candidates));
    }
}

std::vector<kept_record_tp> kept_records(const min_s_vps_tp& store)
{
    std::vector<kept_record_tp> records;
    for (std::size_t k = 0; k < store.bins_mb.size(); ++k)
        if (const s_vp_tp* r = store.bins_mb[k].get())
            records.push_back({static_cast<std::int32_t>(k), r->i_a_0_mb, r->i_b_0_mb,
                               r->i_beta_0_mb, r->i_beta_1_mb, r->i_gamma_0_mb, r->i_gamma_1_mb});
    return records;
}

std::unique_ptr<s_vp_tp> rebuilt_record(const min_s_vps_tp& store, const kept_record_tp& record)
{
    const std::int32_t i_max = store.n_steps_mb - 1;
    for (std::int32_t index : {record.i_a_0, record.i_b_0, record.i_beta_0, record.i_beta_1,
                               record.i_gamma_0, record.i_gamma_1})
        if (index < 0 || index > i_max)
            return nullptr;
    // Only what the grid offers: unequal amplitude indices pair gamma_1 with
    // gamma_0 or with its complement.
    if (record.i_a_0 != record.i_b_0 && record.i_gamma_1 != record.i_gamma_0
        && record.i_gamma_1 != i_max - record.i_gamma_0)
        return nullptr;
    if (record.bin < 0 || static_cast<std::size_t>(record.bin) >= store.bins_mb.size())
        return nullptr;
    // As try_to_store builds an offer.
    auto r = std::make_unique<s_vp_tp>(record.i_a_0, record.i_b_0, record.i_beta_0,
                                       record.i_beta_1, record.i_gamma_0, record.i_gamma_1, i_max);
    if (store.arithmetic_mb == model::arithmetic_tp::accurate)
        refigure_accurately(*r);
    if (store.bin_index(r->vp_mb) != record.bin)
        return nullptr;
    return r;
}

bool merge_records(min_s_vps_tp& store, const std::vector<kept_record_tp>& records)
{
    std::vector<std::unique_ptr<s_vp_tp>> rebuilt;
    rebuilt.reserve(records.size());
    for (const kept_record_tp& record : records) {
        rebuilt.push_back(rebuilt_record(store, record));
        if (!rebuilt.back())
            return false;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::unique_ptr<s_vp_tp>& bin = store.bins_mb[static_cast<std::size_t>(records[i].bin)];
        std::vector<std::unique_ptr<s_vp_tp>> candidates;
        candidates.push_back(std::move(bin));
        candidates.push_back(std::move(rebuilt[i]));
        bin = merge_bin(std::move(candidates));
    }
    return true;
}

}  // namespace store
