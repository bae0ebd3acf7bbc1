/*
 * Holds the MPI calls of a scan over ranks: share_from_rank_0 spreads rank 0's done slices,
 * exchange_kept merges the least s and the flags while ranks scan, and the gather functions bring
 * slices, records and certificates to rank 0. Apart from abort, each function that talks to other
 * ranks is made of collective calls, so all ranks must reach the same ones in the same order, or
 * those that did will wait for the rest. Records and certificates travel as flat arrays of
 * numbers, built before a call and taken apart after it.
 */
#include "vpscan/run/mpi-scan.h"

#include <mpi.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace run {

namespace {

// kept_record_tp as MPI_INT32_T values, kept_record_fields of them each.
std::vector<std::int32_t> flattened(const std::vector<store::kept_record_tp>& records)
{
    std::vector<std::int32_t> values;
    values.reserve(records.size() * store::kept_record_fields);
    for (const store::kept_record_tp& r : records)
        values.insert(values.end(), {r.bin, r.i_a_0, r.i_b_0, r.i_beta_0, r.i_beta_1, r.i_gamma_0,
                                     r.i_gamma_1});
    return values;
}

// The inverse of flattened, so both must keep the same field order. An incomplete group at the end
// is dropped: with seven fields a record, 15 values give two records.
std::vector<store::kept_record_tp> unflattened(const std::vector<std::int32_t>& values)
{
    std::vector<store::kept_record_tp> records;
    for (std::size_t i = 0; i + store::kept_record_fields <= values.size(); i += store::kept_record_fields)
        records.push_back({values[i], values[i + 1], values[i + 2], values[i + 3], values[i + 4],
                           values[i + 5], values[i + 6]});
    return records;
}

// MPI takes counts and offsets as int; a larger size would change its value in the cast, so it
// throws instead.
int count_of(std::size_t n)
{
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("too many records for one MPI message");
    return static_cast<int>(n);
}

// Every rank's values one after the other, rank by rank, on rank 0 (empty
// elsewhere).
template <typename value_tp>
std::vector<value_tp> gathered_on_rank_0(const std::vector<value_tp>& values, MPI_Datatype type)
{
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    const int n_values = count_of(values.size());
    std::vector<int> counts(static_cast<std::size_t>(size)), offsets(static_cast<std::size_t>(size));
    // Ranks may hold different numbers of values, so rank 0 needs the counts before it can lay out
    // the receive buffer.
    MPI_Gather(&n_values, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<value_tp> all;
    if (rank == 0) {
        std::size_t total = 0;
        for (int r = 0; r < size; ++r) {
            // Each rank's block starts where the one before ends: counts 3, 0 and 2 give offsets
            // 0, 3, 3 and a total of 5.
            offsets[static_cast<std::size_t>(r)] = count_of(total);
            total += static_cast<std::size_t>(counts[static_cast<std::size_t>(r)]);
        }
        all.resize(total);
    }
    // MPI reads the receive arguments on rank 0 alone, so `all` may stay empty elsewhere.
    MPI_Gatherv(values.data(), n_values, type, all.data(), counts.data(), offsets.data(), type, 0, MPI_COMM_WORLD);
    return all;
}

}  // namespace

mpi_world_tp::mpi_world_tp(int& argc, char**& argv)
{
    int provided = 0;
    // FUNNELED lets other threads run as long as the thread that called this makes all the MPI
    // calls.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    // The thread levels are ordered, so a library that grants a higher one passes too.
    if (provided < MPI_THREAD_FUNNELED) {
        std::fprintf(stderr, "vpscan: this MPI cannot run threads beside its calls\n");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_mb);
    MPI_Comm_size(MPI_COMM_WORLD, &size_mb);
}

// No MPI call may follow this, so the object must outlive everything that uses the ranks.
mpi_world_tp::~mpi_world_tp() { MPI_Finalize(); }

void mpi_world_tp::abort(int status) const
{
    // MPI_Abort may end the process without the usual exit steps, so buffered messages are flushed
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    MPI_Abort(MPI_COMM_WORLD, status);
    // MPI_Abort is not declared as never returning; this keeps the [[noreturn]] promise.
    std::_Exit(status);  // not reached
}

// Bins and flags share one minimum, which spares two further reductions. All ranks must have the
// same number of bins, since the reduction works position by position.
exchange_result_tp exchange_kept(scan::shared_kept_tp& shared, bool finished, bool stop,
                                 bool checkpoint, std::int64_t slices_done)
{
    // The least s of every bin, then three flags as minima (1 - flag where
    // any rank's flag must win).
    const std::size_t n_bins = shared.size();
    std::vector<double> values(n_bins + 3);
    for (std::size_t k = 0; k < n_bins; ++k)
        values[k] = shared.least(static_cast<std::int32_t>(k));
    // Sent as it is, the minimum is 1 only when all ranks finished. The two flags below are
    // inverted: if one of three ranks stops, 0, 1, 1 gives 0, and all stop.
    values[n_bins] = finished ? 1 : 0;
    values[n_bins + 1] = stop ? 0 : 1;
    values[n_bins + 2] = checkpoint ? 0 : 1;
    MPI_Allreduce(MPI_IN_PLACE, values.data(), count_of(values.size()), MPI_DOUBLE, MPI_MIN,
                  MPI_COMM_WORLD);
    // A sum cannot travel with the minima, so the slice count has its own reduction.
    std::int64_t total = slices_done;
    MPI_Allreduce(MPI_IN_PLACE, &total, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
    // Each value is an s some rank actually kept: shared as any other.
    for (std::size_t k = 0; k < n_bins; ++k)
        shared.offer(static_cast<std::int32_t>(k), values[k]);
    // The flags were only ever 0 or 1, so comparing doubles exactly is sound.
    return {values[n_bins] == 1, values[n_bins + 1] == 0, values[n_bins + 2] == 0, total};
}

bool agree_with_rank_0(bool value)
{
    // The broadcast overwrites this on the other ranks, whose own `value` therefore has no effect.
    int flag = value ? 1 : 0;
    MPI_Bcast(&flag, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return flag != 0;
}

bool share_from_rank_0(done_slices_tp& done)
{
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    // Ranks on the same grid have equally long slice lists, so this one is broadcast without its
    // length; the number of records is known to rank 0 alone and goes ahead of them.
    std::vector<std::uint8_t> slices = done.slices();
    std::vector<std::int32_t> values = rank == 0 ? flattened(done.records()) : std::vector<std::int32_t>{};
    int n_values = count_of(values.size());
    MPI_Bcast(slices.data(), count_of(slices.size()), MPI_UINT8_T, 0, MPI_COMM_WORLD);
    MPI_Bcast(&n_values, 1, MPI_INT, 0, MPI_COMM_WORLD);
    // Makes room on the receiving ranks; on rank 0 the size does not change.
    values.resize(static_cast<std::size_t>(n_values));
    MPI_Bcast(values.data(), n_values, MPI_INT32_T, 0, MPI_COMM_WORLD);
    // Rank 0 already holds this data and skips add. The minimum that follows turns one rank's
    // refusal into false on all of them.
    int ok = rank == 0 || done.add(slices, unflattened(values)) ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &ok, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return ok != 0;
}

std::vector<checkpoint_certificate_tp> gather_certificates(const std::vector<checkpoint_certificate_tp>& mine,
                                                          bool& stopped)
{
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    int any_stopped = stopped ? 1 : 0;
    // The maximum of 0 and 1 flags is their logical or.
    MPI_Allreduce(MPI_IN_PLACE, &any_stopped, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    stopped = any_stopped != 0;
    // Four doubles a certificate: bin, outcome (its index among the
    // checkpoint's words), s_lower and boxes (below 2^53, exact).
    std::vector<double> values;
    for (const checkpoint_certificate_tp& c : mine) {
        // An outcome that is not among the words gets the index one past the end, which rank 0
        // drops below.
        const auto word = std::find_if(std::begin(checkpoint_outcomes), std::end(checkpoint_outcomes),
                                       [&](const char* w) { return c.outcome == w; });
        values.insert(values.end(), {static_cast<double>(c.bin),
                                     static_cast<double>(word - std::begin(checkpoint_outcomes)), c.s_lower,
                                     static_cast<double>(c.boxes)});
    }
    const std::vector<double> all = gathered_on_rank_0(values, MPI_DOUBLE);
    // Only after the gather may the other ranks leave, as it needs them all.
    if (rank != 0)
        return mine;
    std::vector<checkpoint_certificate_tp> gathered;
    std::vector<std::int32_t> seen;
    for (std::size_t i = 0; i + 4 <= all.size(); i += 4) {
        const auto bin = static_cast<std::int32_t>(all[i]);
        const auto word = static_cast<std::size_t>(all[i + 1]);
        // Values arrive in rank order, so when ranks 0 and 2 both send bin 4, rank 0's certificate
        // stays and the later one is skipped.
        if (word >= std::size(checkpoint_outcomes) || std::find(seen.begin(), seen.end(), bin) != seen.end())
            continue;
        seen.push_back(bin);
        gathered.push_back({bin, checkpoint_outcomes[word], all[i + 2], static_cast<std::int64_t>(all[i + 3])});
    }
    return gathered;
}

std::unique_ptr<done_slices_tp> gather_on_rank_0(const done_slices_tp& done)
{
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    std::vector<std::uint8_t> slices = done.slices();
    std::vector<std::uint8_t> all_slices(slices.size());
    // The maximum marks a slice as done when any rank did it. The result is defined on rank 0
    // only.
    MPI_Reduce(slices.data(), all_slices.data(), count_of(slices.size()), MPI_UINT8_T, MPI_MAX, 0,
               MPI_COMM_WORLD);
    const std::vector<std::int32_t> all_values = gathered_on_rank_0(flattened(done.records()), MPI_INT32_T);
    // Every rank builds the store but only rank 0 fills it, which is why the others return an
    // empty one.
    auto merged = std::make_unique<done_slices_tp>(done.n_steps(), done.n_bins(), done.arithmetic(),
                                                   done.vp_max());
    if (rank == 0 && !merged->add(all_slices, unflattened(all_values)))
        throw std::runtime_error("a rank sent records of another grid");
    return merged;
}

}  // namespace run
