#include "vpscan/cli/progress.h"

#include <cstdio>

namespace {
// A terminal line is redrawn at most this often.
constexpr auto terminal_every = std::chrono::milliseconds(250);
}  // namespace

progress_tp::progress_tp(std::ostream& out, std::string description, std::int32_t total_slices,
                         int n_threads, bool terminal, clock_tp::duration plain_every)
    : out_mb{out}, description_mb{std::move(description)}, total_mb{total_slices},
      terminal_mb{terminal}, plain_every_mb{plain_every}, start_mb{clock_tp::now()},
      last_drawn_mb{start_mb}
{
    if (terminal_mb) {
        // The description once, so that the rewritten line stays short enough
        // not to wrap on a narrow terminal (a wrapped line cannot be rewritten).
        out_mb << description_mb << ":\n" << '\r' << status(0, start_mb) << "\x1b[K" << std::flush;
        line_open_mb = true;
    } else {
        out_mb << description_mb << ": " << total_mb << " slices on " << n_threads
               << (n_threads == 1 ? " thread\n" : " threads\n")
               << std::flush;
    }
}

std::string progress_tp::clock_text(clock_tp::duration elapsed)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string progress_tp::status(std::int32_t done, clock_tp::time_point now) const
{
    const clock_tp::duration elapsed = now - start_mb;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.1f", total_mb ? 100.0 * done / total_mb : 100.0);
    std::string text = (terminal_mb ? "" : description_mb + ": ") + std::to_string(done) + "/"
                       + std::to_string(total_mb) + " slices, " + percent + " %, "
                       + clock_text(elapsed) + " elapsed";
    // The slices of a grid cost about the same: the rest takes as long again
    // per slice as the finished ones took.
    if (done > 0 && done < total_mb)
        text += ", about " + clock_text(elapsed * (total_mb - done) / done) + " left";
    return text;
}

void progress_tp::update(std::int32_t done)
{
    const clock_tp::time_point now = clock_tp::now();
    if (now - last_drawn_mb < (terminal_mb ? clock_tp::duration(terminal_every) : plain_every_mb))
        return;
    last_drawn_mb = now;
    if (terminal_mb)
        out_mb << '\r' << status(done, now) << "\x1b[K" << std::flush;
    else
        out_mb << status(done, now) << '\n' << std::flush;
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
    if (line_open_mb)
        out_mb << '\n' << std::flush;
    line_open_mb = false;
}
