/*
 * Turns counts of finished slices into progress lines with an estimate of the time left. update()
 * records a reading first and draws only if enough time has passed since its last drawing;
 * status() builds the text from the stored readings. The constructor starts the clock and writes
 * the first line, and finish() or interrupted() ends the output. On a terminal the line stays
 * unended between calls, which line_open_mb remembers.
 */
#include "vpscan/app/progress.h"

#include <algorithm>
#include <cstdio>

namespace app {

namespace {
// A terminal line is redrawn at most this often.
constexpr auto terminal_every = std::chrono::milliseconds(250);
// Readings older than the estimate's window are of no more use; this many
// are kept at most (one a second: hours of them).
constexpr std::size_t max_samples = 100000;
}  // namespace

std::optional<double> seconds_left(const std::deque<progress_sample_tp>& samples, std::int32_t left)
{
    // With nothing left the answer is 0 as soon as there is one reading; with slices left, a rate
    // needs two readings.
    if (samples.size() < 2 || left <= 0)
        return left <= 0 && !samples.empty() ? std::optional<double>(0.0) : std::nullopt;
    const progress_sample_tp& now = samples.back();
    if (now.done <= samples.front().done)
        return std::nullopt;
    // At 200 s the window is 50 s, so the search below goes back from the newest reading to the
    // first one at or before 150 s; at 20 s the minimum of 10 s holds.
    const double window = std::max(10.0, now.seconds / 4);
    // The last reading before the window began, so that the window holds
    // whole spans between readings.
    auto from = std::find_if(samples.rbegin(), samples.rend(), [&](const progress_sample_tp& s) {
        return s.seconds <= now.seconds - window;
    });
    const progress_sample_tp& start = from == samples.rend() ? samples.front() : *from;
    // A slice longer than the window leaves the count unchanged across it. The oldest reading then
    // serves as base: the check above found its count smaller, so the divisor below is never zero.
    const progress_sample_tp& base = now.done > start.done ? start : samples.front();
    // From 30 slices at 150 s to 40 at 200 s is 5 s a slice, so 12 left take about 60 s.
    const double per_slice = (now.seconds - base.seconds) / (now.done - base.done);
    return per_slice * left;
}

std::optional<double> seconds_left_within_slices(double elapsed, double work_done)
{
    // The negated comparisons turn NaN away too. A quarter of the work in 30 s gives 30 * 0.75 /
    // 0.25 = 90 s; a share above 1 counts as 1 and gives 0.
    if (!(work_done > 0) || !(elapsed > 0))
        return std::nullopt;
    return elapsed * (1 - std::min(work_done, 1.0)) / work_done;
}

progress_tp::progress_tp(std::ostream& out, std::string description, std::int32_t total_slices,
                         int n_threads, bool terminal, clock_tp::duration plain_every,
                         std::int32_t restored)
    : out_mb{out}, description_mb{std::move(description)}, total_mb{total_slices},
      restored_mb{restored}, terminal_mb{terminal}, plain_every_mb{plain_every},
      start_mb{clock_tp::now()}, last_drawn_mb{start_mb}, last_done_mb{restored}
{
    // record() looks at the newest reading unchecked, so the deque must not be empty.
    samples_mb.push_back({0.0, 0});
    const std::string from_checkpoint =
        restored_mb > 0 ? ", " + std::to_string(restored_mb) + " of them from the checkpoint," : "";
    if (terminal_mb) {
        // The description once, so that the rewritten line stays short enough
        // not to wrap on a narrow terminal (a wrapped line cannot be rewritten).
        out_mb << description_mb;
        if (restored_mb > 0)
            out_mb << " (" << restored_mb << " of " << total_mb << " slices from the checkpoint)";
        out_mb << ":\n" << '\r' << status(restored_mb, start_mb) << "\x1b[K" << std::flush;
        line_open_mb = true;
    } else {
        out_mb << description_mb << ": " << total_mb << " slices" << from_checkpoint << " on "
               << n_threads << (n_threads == 1 ? " thread\n" : " threads\n") << std::flush;
    }
}

std::string progress_tp::left_text(double seconds)
{
    // Up to 10^6 hours in h:mm:ss; beyond it (a grid of a million steps
    // takes millennia) in years, where a clock reading would overflow.
    if (seconds < 3.6e9)
        return clock_text(std::chrono::duration_cast<clock_tp::duration>(std::chrono::duration<double>(seconds)));
    char text[32];
    // Two significant digits: 3.6e9 s prints as "1.1e+02 years".
    std::snprintf(text, sizeof text, "%.2g years", seconds / (365.25 * 86400));
    return text;
}

std::string progress_tp::clock_text(clock_tp::duration elapsed)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

void progress_tp::record(std::int32_t done, clock_tp::time_point now)
{
    last_done_mb = done;
    const double seconds = std::chrono::duration<double>(now - start_mb).count();
    // Restored slices cost this run no time; counting them would make its rate look too fast.
    const progress_sample_tp sample{seconds, done - restored_mb};
    if (seconds - samples_mb.back().seconds >= 1.0)
        samples_mb.push_back(sample);
    else if (samples_mb.size() > 1)
        samples_mb.back() = sample;  // the newest reading stands for this second
    else
        samples_mb.push_back(sample);
    if (samples_mb.size() > max_samples)
        samples_mb.pop_front();
}

std::string progress_tp::status(std::int32_t done, clock_tp::time_point now) const
{
    const clock_tp::duration elapsed = now - start_mb;
    char percent[16];
    // A run of no slices shows 100 % instead of dividing by zero.
    std::snprintf(percent, sizeof percent, "%.1f", total_mb ? 100.0 * done / total_mb : 100.0);
    std::string text = (terminal_mb ? "" : description_mb + ": ") + std::to_string(done) + "/"
                       + std::to_string(total_mb) + " slices, " + percent + " %, "
                       + clock_text(elapsed) + " elapsed";
    if (done < total_mb) {
        std::optional<double> left = seconds_left(samples_mb, total_mb - done);
        // The share of work serves only until this run finishes its first slice; from then on the
        // readings give the rate.
        if (!left && done == restored_mb)
            left = seconds_left_within_slices(std::chrono::duration<double>(elapsed).count(), work_done_mb);
        if (left)
            text += ", about " + left_text(*left) + " left";
    }
    return text;
}

void progress_tp::update(std::int32_t done, double work_done)
{
    const clock_tp::time_point now = clock_tp::now();
    work_done_mb = work_done;
    // Comes before the interval check, so that readings gather even when nothing is drawn.
    record(done, now);
    if (now - last_drawn_mb < (terminal_mb ? clock_tp::duration(terminal_every) : plain_every_mb))
        return;
    last_drawn_mb = now;
    if (terminal_mb)
        out_mb << '\r' << status(done, now) << "\x1b[K" << std::flush;
    else
        out_mb << status(done, now) << '\n' << std::flush;
}

void progress_tp::note(const std::string& text)
{
    // The text overwrites the progress line, the escape sequence erases what sticks out beyond it,
    // and the progress line is drawn anew below.
    if (terminal_mb)
        out_mb << '\r' << text << "\x1b[K\n" << status(last_done_mb, clock_tp::now()) << "\x1b[K"
               << std::flush;
    else
        out_mb << description_mb << ": " << text << '\n' << std::flush;
}

void progress_tp::finish()
{
    const clock_tp::time_point now = clock_tp::now();
    if (terminal_mb)
        out_mb << '\r' << status(total_mb, now) << "\x1b[K\n" << std::flush;
    else
        out_mb << description_mb << ": done, " << total_mb << " slices in "
               << clock_text(now - start_mb) << '\n'
               << std::flush;
    line_open_mb = false;
}

void progress_tp::interrupted()
{
    // Plain lines are already ended, as is a terminal line after finish(), so nothing is written
    // then or on a second call.
    if (line_open_mb)
        out_mb << '\n' << std::flush;
    line_open_mb = false;
}

}  // namespace app
