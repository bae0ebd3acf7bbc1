// vpscan over the processes of an MPI job (mpirun -n P vpscan ...): each rank
// scans every P-th slice on its threads; the ranks exchange their kept s now
// and then (each takes the least of all, under the same strict rule as
// threads), decide together when to stop or checkpoint, and send what their
// done slices kept to rank 0, which merges it (the least s, ties to the
// earlier grid position) into the table one process would write.
// Built only with QAVRIN_MPI.
#pragma once

#include "vpscan/run/checkpoint.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/scan/shared-kept.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace run {

// MPI itself, for the life of the program (MPI_Init_thread, MPI_Finalize);
// only the main thread calls MPI.
class mpi_world_tp {
public:
    mpi_world_tp(int& argc, char**& argv);
    ~mpi_world_tp();
    mpi_world_tp(const mpi_world_tp&) = delete;
    mpi_world_tp& operator=(const mpi_world_tp&) = delete;

    int rank() const { return rank_mb; }
    int size() const { return size_mb; }
    // Ends every rank of the job with this status (a rank that failed).
    [[noreturn]] void abort(int status) const;

private:
    int rank_mb = 0, size_mb = 1;
};

// What one exchange among all ranks settled, the same on every rank.
struct exchange_result_tp {
    bool all_finished;       // every rank has scanned all its slices
    bool stop;               // some rank was interrupted: all stop
    bool checkpoint;         // rank 0 asks for a checkpoint now
    std::int64_t slices_done;  // by all ranks together, this run
};

// Every rank calls it, the same number of times: each rank's kept s go into
// every rank's `shared` (the least of all), and the flags are combined.
exchange_result_tp exchange_kept(scan::shared_kept_tp& shared, bool finished, bool stop,
                                 bool checkpoint, std::int64_t slices_done);

// true on every rank when `value` is true on rank 0.
bool agree_with_rank_0(bool value);

// Rank 0's done slices and records, added to every other rank's `done`
// (a resumed run). False on every rank when a rank could not add them.
bool share_from_rank_0(done_slices_tp& done);

// Every rank's certificates (as a checkpoint keeps them), all of them on
// rank 0 (each bin once: the first rank's that has it), elsewhere this
// rank's own; `stopped` true on every rank when it is on any.
std::vector<checkpoint_certificate_tp> gather_certificates(const std::vector<checkpoint_certificate_tp>& mine,
                                                          bool& stopped);

// Every rank's done slices and records; on rank 0 merged into a new store
// of done slices (the one returned), elsewhere an empty one.
std::unique_ptr<done_slices_tp> gather_on_rank_0(const done_slices_tp& done);

}  // namespace run
