// The processes of a run: this one alone, or the ranks of an MPI job when
// vpscan is built with QAVRIN_MPI (mpirun -n P vpscan ...).
#pragma once

#include "vpscan/run/checkpoint.h"
#include "vpscan/run/runner.h"

#include <memory>
#include <string>
#include <vector>

namespace run {

class mpi_world_tp;

class processes_tp {
public:
    // Starts MPI in an MPI build (argc and argv as MPI_Init takes them).
    processes_tp(int& argc, char**& argv);
    ~processes_tp();
    processes_tp(const processes_tp&) = delete;
    processes_tp& operator=(const processes_tp&) = delete;

    int rank() const { return rank_mb; }
    int size() const { return size_mb; }
    bool root() const { return rank_mb == 0; }

    // The scan on this process's threads, or over the ranks.
    scan_outcome_tp scan(min_s_vps_tp& store, const run_settings_tp& settings) const;

    // After the scan, rank 0's whole store in every rank's (which must be
    // empty), so that all can share the work that follows. Nothing for one
    // process.
    void share_store(min_s_vps_tp& store) const;

    // Every rank's certificates, all on rank 0 (see gather_certificates in
    // mpi-scan.h); for one process its own, `stopped` as it is.
    std::vector<checkpoint_certificate_tp> gather_certificates(const std::vector<checkpoint_certificate_tp>& mine,
                                                              bool& stopped) const;

    // A failure of this process alone: with others waiting for it, the job
    // ends.
    void end_after_failure() const;

private:
    std::unique_ptr<mpi_world_tp> mpi_mb;
    int rank_mb = 0, size_mb = 1;
};

}  // namespace run
