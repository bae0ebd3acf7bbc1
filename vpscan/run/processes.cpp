#include "vpscan/run/processes.h"

#ifdef QAVRIN_MPI
#include "vpscan/run/mpi-runner.h"

processes_tp::processes_tp(int& argc, char**& argv)
    : mpi_mb{std::make_unique<mpi_world_tp>(argc, argv)}, rank_mb{mpi_mb->rank()},
      size_mb{mpi_mb->size()}
{
}

scan_outcome_tp processes_tp::scan(min_s_vps_tp& store, const scan_options_tp& options,
                                   const std::string& description, const std::string& version) const
{
    if (size_mb > 1)
        return scan_over_ranks(store, options, description, version, *mpi_mb);
    return scan_in_one_process(store, options, description, version);
}

void processes_tp::end_after_failure() const
{
    if (size_mb > 1)
        mpi_mb->abort(1);
}
#else
// Without MPI there is no world to hold: this process is all of the run.
class mpi_world_tp {};

processes_tp::processes_tp(int&, char**&) {}

scan_outcome_tp processes_tp::scan(min_s_vps_tp& store, const scan_options_tp& options,
                                   const std::string& description, const std::string& version) const
{
    return scan_in_one_process(store, options, description, version);
}

void processes_tp::end_after_failure() const {}
#endif

processes_tp::~processes_tp() = default;
