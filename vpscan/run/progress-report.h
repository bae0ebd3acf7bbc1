// How a runner tells the progress of a scan: what it knows (slices done, the
// rows scanned, a checkpoint written), not how it is shown; the program
// draws it.
#pragma once

#include <cstdint>
#include <string>

namespace run {

class progress_report_tp {
public:
    virtual ~progress_report_tp() = default;

    // Before the first slice: of total_slices, restored came from a
    // checkpoint; n_threads scan them, in each of n_processes processes.
    virtual void start(std::int32_t total_slices, int n_threads, std::int32_t restored, int n_processes) = 0;
    // slices_done of the total are finished (the restored ones included),
    // and work_done (0 to 1) of this run's work, counting the slices under
    // way.
    virtual void update(std::int32_t slices_done, double work_done) = 0;
    // A line of its own about the run ("checkpoint of 37 slices written to
    // FILE").
    virtual void note(const std::string& text) = 0;
    // All done.
    virtual void finish() = 0;
    // Stopped early, before the interruption is reported.
    virtual void interrupted() = 0;
};

// Progress that goes nowhere: the ranks of an MPI job other than the first.
class no_progress_tp final : public progress_report_tp {
public:
    void start(std::int32_t, int, std::int32_t, int) override {}
    void update(std::int32_t, double) override {}
    void note(const std::string&) override {}
    void finish() override {}
    void interrupted() override {}
};

}  // namespace run
