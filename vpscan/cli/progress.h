// Progress of a long scan on standard error: on a terminal one line
// rewritten in place a few times a second; elsewhere (a log, a batch job's
// output) a plain line now and then, so that a log shows where a run stands.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

class progress_tp {
public:
    using clock_tp = std::chrono::steady_clock;

    // description: what the run is ("vpscan 1.2.0, 400 steps, ..."); the
    // stream is a terminal or not; plain lines come at most every plain_every.
    progress_tp(std::ostream& out, std::string description, std::int32_t total_slices,
                int n_threads, bool terminal,
                clock_tp::duration plain_every = std::chrono::seconds(30));

    // slices_done of the total are finished; draws when it is time to.
    void update(std::int32_t slices_done);
    // All done: the last line, ended.
    void finish();
    // Stopped early: ends the line so that what follows starts on its own.
    void interrupted();

    // h:mm:ss
    static std::string clock_text(clock_tp::duration elapsed);

private:
    std::string status(std::int32_t slices_done, clock_tp::time_point now) const;

    std::ostream& out_mb;
    const std::string description_mb;
    const std::int32_t total_mb;
    const bool terminal_mb;
    const clock_tp::duration plain_every_mb;
    const clock_tp::time_point start_mb;
    clock_tp::time_point last_drawn_mb;
    bool line_open_mb = false;  // a terminal line waits to be ended
};
