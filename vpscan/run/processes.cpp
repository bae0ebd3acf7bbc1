/*
 * Hides from the program whether a run is one process or an MPI job. With QAVRIN_MPI, the
 * constructor starts MPI and each method picks the collective version or, for a single rank, the
 * local one; without it, the same methods do the one-process work or nothing. In a job of several
 * ranks, scan, share_store and gather_certificates must be called by all of them in the same
 * order.
 */
#include "vpscan/run/processes.h"

#ifdef QAVRIN_MPI
#include "vpscan/store/kept-records.h"
#include "vpscan/run/mpi-runner.h"

#include <stdexcept>

namespace run {

// Members are initialised in the order they are declared, so mpi_mb must stay first: the rank and
// size are read from it.
processes_tp::processes_tp(int& argc, char**& argv)
    : mpi_mb{std::make_unique<mpi_world_tp>(argc, argv)}, rank_mb{mpi_mb->rank()},
      size_mb{mpi_mb->size()}
{
}

scan_outcome_tp processes_tp::scan(min_s_vps_tp& store, const run_settings_tp& settings) const
{
    if (size_mb > 1)
        return scan_over_ranks(store, settings, *mpi_mb);
    return scan_in_one_process(store, settings);
}

void processes_tp::share_store(min_s_vps_tp& store) const
{
    if (size_mb == 1)
        return;
    done_slices_tp done(store.n_steps_mb, static_cast<std::int32_t>(store.bins_mb.size()), store.arithmetic_mb,
                        store.vp_max_mb);
    // The scan is over, so rank 0 marks every slice as done, one flag a step, and adds the store's
    // records. Other ranks skip add and start empty.
    if (root() && !done.add(std::vector<std::uint8_t>(static_cast<std::size_t>(store.n_steps_mb), 1),
                            store::kept_records(store)))
        throw std::runtime_error("the store's records do not lie on its grid");
    if (!share_from_rank_0(done))
        throw std::runtime_error("a rank could not take the scan's records");
    // Rank 0's store already holds these records.
    if (!root())
        done.move_into(store);
}

std::vector<checkpoint_certificate_tp> processes_tp::gather_certificates(
    const std::vector<checkpoint_certificate_tp>& mine, bool& stopped) const
{
    if (size_mb == 1)
        return mine;
    return run::gather_certificates(mine, stopped);
}

void processes_tp::end_after_failure() const
{
    if (size_mb > 1)
        mpi_mb->abort(1);
}

// Defined here, where mpi_world_tp is complete, because unique_ptr needs the full type to delete
// it.
processes_tp::~processes_tp() = default;

}  // namespace run
#else
namespace run {

// Without MPI there is no world to hold: this process is all of the run.
class mpi_world_tp {};

processes_tp::processes_tp(int&, char**&) {}

scan_outcome_tp processes_tp::scan(min_s_vps_tp& store, const run_settings_tp& settings) const
{
    return scan_in_one_process(store, settings);
}

void processes_tp::share_store(min_s_vps_tp&) const {}

std::vector<checkpoint_certificate_tp> processes_tp::gather_certificates(
    const std::vector<checkpoint_certificate_tp>& mine, bool&) const
{
    return mine;
}

void processes_tp::end_after_failure() const {}

processes_tp::~processes_tp() = default;

}  // namespace run
#endif
