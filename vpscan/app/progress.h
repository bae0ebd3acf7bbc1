// Progress of a long scan on standard error: on a terminal one line
// rewritten in place a few times a second; elsewhere (a log, a batch job's
// output) a plain line now and then, so that a log shows where a run stands.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>

namespace app {

// One reading of a run's progress: seconds since its start, slices this run
// has finished.
struct progress_sample_tp {
    double seconds;
    std::int32_t done;
};

// Seconds left for `left` slices, at this run's own rate over its recent
// past: the readings of the last quarter of the elapsed time (at least the
// last ten seconds), or all of them where that window holds no finished
// slice. Slices of a grid differ in cost with no profile common to grids:
// one thread, accurate arithmetic, the first tenth of the slices took 13 %
// (400 steps), 17 % (100, 200 steps) and 32 % (200 steps, 12 000 bins) of
// the time, and the largest slice 4 to 15 times the mean; so the rate since
// the start, which carries the dear first slices, overstates what is left,
// and a recent rate follows the cost as it goes. Nothing before a slice is
// done.
std::optional<double> seconds_left(const std::deque<progress_sample_tp>& samples, std::int32_t left);

// Before any slice is done: seconds left from the share of the run's work
// done so far (rows scanned inside the first slices, 0 to 1) in `elapsed`
// seconds, at the rate since the start; nothing before any work is done.
std::optional<double> seconds_left_within_slices(double elapsed, double work_done);

class progress_tp {
public:
    using clock_tp = std::chrono::steady_clock;

    // description: what the run is ("vpscan 1.2.0, 400 steps, ..."); of the
    // total_slices, restored came from a checkpoint; the stream is a terminal
    // or not; plain lines come at most every plain_every.
    progress_tp(std::ostream& out, std::string description, std::int32_t total_slices,
                int n_threads, bool terminal,
                clock_tp::duration plain_every = std::chrono::seconds(30),
                std::int32_t restored = 0);

    // slices_done of the total are finished (the restored ones included),
    // and work_done (0 to 1) of this run's work, counting the slices under
    // way, for an estimate before the first slice ends; draws when it is time to.
    void update(std::int32_t slices_done, double work_done = 0);
    // A line of its own about the run ("checkpoint of 37 slices written to
    // FILE"), in a log at once; on a terminal above the rewritten line.
    void note(const std::string& text);
    // All done: the last line, ended.
    void finish();
    // Stopped early: ends the line so that what follows starts on its own.
    void interrupted();

    // h:mm:ss
    static std::string clock_text(clock_tp::duration elapsed);
    // A time left: h:mm:ss, or "N years" beyond what a clock reading holds.
    static std::string left_text(double seconds);

private:
    std::string status(std::int32_t slices_done, clock_tp::time_point now) const;
    void record(std::int32_t slices_done, clock_tp::time_point now);

    std::ostream& out_mb;
    const std::string description_mb;
    const std::int32_t total_mb, restored_mb;
    const bool terminal_mb;
    const clock_tp::duration plain_every_mb;
    const clock_tp::time_point start_mb;
    clock_tp::time_point last_drawn_mb;
    std::int32_t last_done_mb;
    double work_done_mb = 0;
    std::deque<progress_sample_tp> samples_mb;  // this run's readings, a second apart at least
    bool line_open_mb = false;  // a terminal line waits to be ended
};

}  // namespace app
