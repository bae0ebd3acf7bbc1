// The runner's progress drawn on standard error (progress.h), headed by the
// run's description.
#pragma once

#include "vpscan/app/progress.h"
#include "vpscan/run/progress-report.h"

#include <optional>
#include <string>
#include <utility>

namespace app {

class scan_progress_tp final : public run::progress_report_tp {
public:
    explicit scan_progress_tp(std::string description) : description_mb{std::move(description)} {}

    // On a terminal the line kept up to date, elsewhere a line every 30
    // seconds; an MPI job's description says how many processes run it.
    void start(std::int32_t total_slices, int n_threads, std::int32_t restored, int n_processes) override;
    void update(std::int32_t slices_done, double work_done) override { progress_mb->update(slices_done, work_done); }
    void note(const std::string& text) override { progress_mb->note(text); }
    void finish() override { progress_mb->finish(); }
    void interrupted() override { progress_mb->interrupted(); }

private:
    const std::string description_mb;
    std::optional<progress_tp> progress_mb;
};

}  // namespace app
