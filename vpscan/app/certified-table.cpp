/*
 * Refines the rows of a store, proves a lower bound on s for the occupied bins and writes both as
 * a table. The proofs run while a second thread polls for an interruption, prints progress and
 * saves what is proven so far. The two sides share atomic counters, a stop flag and a vector of
 * certificates under a mutex. The second thread is joined before the results are combined, saved a
 * last time and summed up. Writing the table needs a certificate for each row, so it belongs after
 * a run that ended complete.
 */
#include "vpscan/app/certified-table.h"

#include "vpscan/certify/certify-rows.h"
#include "vpscan/certify/proof-file.h"
#include "vpscan/app/saved-certificates.h"
#include "vpscan/app/refined-table.h"
#include "vpscan/min-s-vps.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <new>
#include <thread>

namespace app {

namespace {

using clock_tp = std::chrono::steady_clock;

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// The progress line: bins done, boxes and their rate since the start.
std::string progress_line(std::int64_t done, std::int64_t bins, std::int64_t boxes, double seconds)
{
    char text[160];
    std::snprintf(text, sizeof text, "vpscan: certified %lld/%lld bins, %.3g boxes, %.3g boxes/s, %s s",
                  static_cast<long long>(done), static_cast<long long>(bins), static_cast<double>(boxes),
                  seconds > 0 ? static_cast<double>(boxes) / seconds : 0.0, seconds_text(seconds).c_str());
    return text;
}

// Watches the proofs: the progress line now and then, and interrupted() every
// 50 ms, which stops them.
class watcher_tp {
public:
    // The thread starts in the constructor and works through references, so the request, the
    // counters and the stop flag must outlive this object.
    watcher_tp(const certify_request_tp& request, certify::certify_progress_tp& progress, std::atomic<bool>& stop,
               std::int64_t bins, std::function<void()> save)
        : request_mb(request), progress_mb(progress), stop_mb(stop), bins_mb(bins),
          terminal_mb(isatty(STDERR_FILENO) == 1), save_mb(std::move(save)), thread_mb([this] { watch(); })
    {
    }
    // finished_mb is set under the mutex, so the thread cannot miss it between testing the flag
    // and going to sleep. The join waits for a save in progress and must come before the members
    // are destroyed. On a terminal the progress line is still open and gets its newline here.
    ~watcher_tp()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_mb);
            finished_mb = true;
        }
        wake_mb.notify_all();
        thread_mb.join();
        if (terminal_mb)
            std::cerr << '\n';
    }
    watcher_tp(const watcher_tp&) = delete;
    watcher_tp& operator=(const watcher_tp&) = delete;

private:
    // Holds mutex_mb except while waiting, so the destructor cannot set finished_mb in the middle
    // of a round.
    void watch()
    {
        const auto start = clock_tp::now();
        const auto every = terminal_mb ? std::chrono::seconds(1) : std::chrono::seconds(30);
        // A terminal gets its first line at the first poll, a log only after 30 s, so a short run
        // leaves no progress lines in a log.
        auto next_line = start + (terminal_mb ? std::chrono::seconds(0) : every);
        const auto save_every = std::chrono::duration_cast<clock_tp::duration>(
            std::chrono::duration<double>(request_mb.save_every_seconds));
        auto next_save = start + save_every;
        std::unique_lock<std::mutex> lock(mutex_mb);
        // wait_for returns the predicate's value: false after 50 ms without an end, which runs one
        // round, and true once finished_mb is set, which leaves the loop.
        while (!wake_mb.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_mb; })) {
            // The flag is only ever raised here, never lowered, so one positive answer is enough
            // to stop the proofs.
            if (request_mb.interrupted && request_mb.interrupted())
                stop_mb.store(true);
            const auto now = clock_tp::now();
            if (save_mb && now >= next_save) {
                save_mb();
                // Counted from the time read before the save, so a save that outlasts the interval
                // is followed by another at the next poll; missed saves are not made up.
                next_save = now + save_every;
            }
            if (now < next_line)
                continue;
            next_line = now + every;
            const std::chrono::duration<double> elapsed = now - start;
            std::cerr << (terminal_mb ? "\r" : "")
                      << progress_line(progress_mb.bins_done.load(), bins_mb, progress_mb.boxes.load(),
                                       elapsed.count())
                      << (terminal_mb ? "" : "\n") << std::flush;
        }
    }

    const certify_request_tp& request_mb;
    certify::certify_progress_tp& progress_mb;
    std::atomic<bool>& stop_mb;
    std::int64_t bins_mb;
    bool terminal_mb;
    std::function<void()> save_mb;
    std::mutex mutex_mb;
    std::condition_variable wake_mb;
    bool finished_mb = false;
    // Must stay the last member: members are initialised in the order of declaration, and watch()
    // uses the others as soon as the thread starts.
    std::thread thread_mb;
};

struct tally_tp {
    int certified = 0, not_within = 0, out_of_time = 0, out_of_boxes = 0, refuted = 0;
    int not_certified() const { return not_within + out_of_time + out_of_boxes + refuted; }
};

tally_tp tally_of(const certified_table_tp& table)
{
    tally_tp t;
    // Slots without a certificate count nowhere, neither as certified nor as a shortfall.
    for (const std::optional<certify::certificate_tp>& c : table.certificates)
        if (c) {
            switch (c->outcome) {
            case certify::outcome_tp::certified: ++t.certified; break;
            case certify::outcome_tp::not_within: ++t.not_within; break;
            case certify::outcome_tp::out_of_time: ++t.out_of_time; break;
            case certify::outcome_tp::out_of_boxes: ++t.out_of_boxes; break;
            case certify::outcome_tp::refuted: ++t.refuted; break;
            case certify::outcome_tp::stopped: break;  // never kept
            }
        }
    return t;
}

std::string bins_text(int n) { return std::to_string(n) + (n == 1 ? " bin" : " bins"); }

// "2 bins not certified to 1e-06 (1 out of its 4000000 boxes, 1 refuted)"
std::string shortfall(const tally_tp& t, const certify_request_tp& request)
{
    std::string text = bins_text(t.not_certified()) + " not certified to " + request.epsilon_text + " (";
    std::string parts;
    // Reasons with a count of zero are left out, and the comma goes only before a part that
    // follows another.
    const auto add = [&](int n, const std::string& what) {
        if (n > 0)
            parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(t.out_of_boxes, "out of its " + std::to_string(request.boxes_per_bin) + " boxes");
    if (request.seconds_per_bin)
        add(t.out_of_time, "out of its " + seconds_text(*request.seconds_per_bin) + " s");
    add(t.not_within, "stopped at the smallest boxes");
    add(t.refuted, "refuted: a configuration of the bin with s below s - EPS");
    return text + parts + ")";
}

// v in `digits` significant digits, rounded toward -inf, so that the
// number written is a lower bound too. Binary-to-decimal conversion honours
// the rounding direction (C's Annex F; glibc does); the value read back is
// checked all the same.
std::string rounded_down(double v, int digits)
{
    char text[64];
    // The rounding direction belongs to the whole thread, so it is put back right after the
    // conversion.
    const int saved = std::fegetround();
    std::fesetround(FE_DOWNWARD);
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    std::fesetround(saved);
    // The subtraction of |v| * 10^(1 - digits) is at least one unit of the last digit written, and
    // it goes down for negative v too. With v = 0.12367 and three digits, rounding to nearest
    // gives 0.124, above v; 0.12367 - 0.0012367 = 0.1224333 then prints as 0.122.
    if (std::strtod(text, nullptr) > v)  // a library that rounds to nearest: one more digit down
        std::snprintf(text, sizeof text, "%.*g", digits, std::nextafter(v - std::fabs(v) * std::pow(10.0, 1 - digits), -HUGE_VAL));
    return text;
}

}  // namespace

// There are three ways out: an empty table when the refinement was stopped, the certificates so
// far when the proofs were stopped or ran out of memory, and a table marked complete. Only the
// last prints the summary.
certified_table_tp certified_table(const min_s_vps_tp& store, const certify_request_tp& request)
{
    certified_table_tp table;
    // A stop during the refinement ends the run as one during the proofs.
    std::optional<std::vector<std::optional<frontier::row_tp>>> refined =
        refined_rows(store, request.n_threads, request.interrupted);
    if (!refined)
        return table;
    table.rows = std::move(*refined);
    check_resumed(table.rows, request.resumed, request.epsilon);
    std::int64_t bins = 0;
    for (const auto& row : table.rows)
        bins += row ? 1 : 0;
    std::cerr << "vpscan: certifying " << bins << " bins to " << request.epsilon_text << " on "
              << request.n_threads << (request.n_threads == 1 ? " thread" : " threads") << ", at most "
              << request.boxes_per_bin << " boxes a bin";
    if (request.seconds_per_bin)
        std::cerr << " and " << seconds_text(*request.seconds_per_bin) << " s";
    const std::int64_t resumed = std::count_if(request.resumed.begin(), request.resumed.end(),
                                               [](const auto& c) { return c.has_value(); });
    if (resumed > 0)
        std::cerr << " (" << resumed << " proven before, from the checkpoint)";
    std::cerr << '\n' << std::flush;
    table.bins = bins;
    table.added = added_bins(store, table.rows);
    certify::certify_progress_tp progress;
    std::atomic<bool> stop{false};
    // Started after the refinement, so the time and rate in the summary leave it out.
    const auto start = clock_tp::now();
    // What has been proven so far, for the checkpoints: the resumed bins and
    // each bin as its proof ends.
    std::mutex proven_mutex;
    certificates_tp proven = request.resumed;
    // The resumed certificates may be fewer than the rows, or none; the resize gives each bin a
    // slot that can be written by its index.
    proven.resize(table.rows.size());
    bool unsaved = false;  // nothing new until a bin's proof ends
    // Copies under the lock and saves outside it, so a proof that ends meanwhile need not wait for
    // the save. The flag is lowered together with the copy: a bin that ends during the save raises
    // it again and goes into the next one.
    const auto save = [&] {
        certificates_tp copy;
        {
            std::lock_guard<std::mutex> lock(proven_mutex);
            if (!unsaved)
                return;
            copy = proven;
            unsaved = false;
        }
        request.save(copy);
    };
    // Takes the lock because the watcher's thread may be copying the same vector for a save.
    const certify::finished_tp finished = [&](std::size_t k, const certify::certificate_tp& c) {
        std::lock_guard<std::mutex> lock(proven_mutex);
        proven[k] = c;
        unsaved = true;
    };
    {
        // The end of this scope joins the watcher, so the final save below cannot overlap with one
        // of its saves.
        const watcher_tp watcher(request, progress, stop, bins, request.save ? std::function<void()>(save) : nullptr);
        const certify::certify_settings_tp settings{request.epsilon,          request.boxes_per_bin,
                                           request.n_threads,        store.vp_max_mb,
                                           request.seconds_per_bin,  request.shared.rank,
                                           request.shared.ranks};
        // Within this scope the name hides the vector of certificates: here it is the callback
        // that adds a bin's proof to the proof file, and it stays empty where no file was asked
        // for.
        certify::proven_tp proven;
        if (request.proof) {
            std::vector<bool> occupied;
            // A resumed bin is left out, since its proof is not made again in this run. The test
            // of k comes first because the resumed certificates may be fewer than the rows.
            for (std::size_t k = 0; k < table.rows.size(); ++k)
                occupied.push_back(table.rows[k].has_value() && !(k < request.resumed.size() && request.resumed[k]));
            request.proof->begin(request.description, occupied);
            proven = [&request](std::size_t k, const certify::bin_claim_tp& claim, const certify::certificate_tp& c,
                                const certify::bin_proof_tp& proof) { request.proof->add(k, claim, c, proof); };
        }
        try {
            table.certificates =
                certify::certify_rows(table.rows, settings, &progress, &stop, request.resumed, finished, proven);
        } catch (const std::bad_alloc&) {
            // What was proven is kept: the checkpoint gets it below.
            table.out_of_memory = true;
        }
    }
    // The exception came before the result was assigned, so the certificates are taken from those
    // noted as each proof ended, along with the resumed ones.
    if (table.out_of_memory) {
        const std::lock_guard<std::mutex> lock(proven_mutex);
        table.certificates = proven;
    }
    bool stopped = stop.load() || table.out_of_memory;
    if (request.shared.combine) {
        table.certificates = request.shared.combine(table.certificates, stopped);
        std::lock_guard<std::mutex> lock(proven_mutex);
        // Only filled slots are copied, so a bin missing from the combined result keeps the
        // certificate noted here.
        for (std::size_t k = 0; k < table.certificates.size(); ++k)
            if (table.certificates[k])
                proven[k] = table.certificates[k];
        // Certificates that came from other ranks did not pass through finished, so without this
        // the final save could find nothing new and skip them.
        unsaved = true;
    }
    // Comes before the return of a stopped run, so that its checkpoint holds the bins proven since
    // the last timed save.
    if (request.save)
        save();
    if (stopped)
        return table;
    table.complete = true;
    const std::chrono::duration<double> took = clock_tp::now() - start;
    const tally_tp t = tally_of(table);
    std::cerr << "vpscan: certified " << bins << " bins in " << seconds_text(took.count()) << " s: "
              << t.certified << " to " << request.epsilon_text;
    if (t.not_certified() > 0)
        std::cerr << ", " << shortfall(t, request);
    if (const std::int64_t faults = progress.faults.load(); faults > 0)
        std::cerr << "; " << faults << (faults == 1 ? " bin" : " bins") << " with a bound above its s (a fault)";
    char rate[96];
    std::snprintf(rate, sizeof rate, "; %.3g boxes, %.3g a second\n", static_cast<double>(progress.boxes.load()),
                  took.count() > 0 ? static_cast<double>(progress.boxes.load()) / took.count() : 0.0);
    std::cerr << rate << std::flush;
    return table;
}

// Dereferences the certificate of each row without a test, so a table from a stopped run must not
// be passed. The bin's index is written, so empty bins show as gaps in the first column. s_lower
// takes its number of digits from the stream's precision, which the caller sets beforehand.
void write_certified_table(std::ostream& out, const certified_table_tp& table,
                           const certify_request_tp& request)
{
    out << certified_table_header << std::flush;
    for (std::size_t k = 0; k < table.rows.size(); ++k)
        if (const std::optional<frontier::row_tp>& r = table.rows[k]) {
            const model::configuration_tp& c = r->c;
            out << k << '\t' << r->vp << '\t' << r->s << '\t'
                << rounded_down(table.certificates[k]->s_lower, static_cast<int>(out.precision())) << '\t' << c.a[0]
                << '\t' << c.a[1] << '\t' << c.b[0] << '\t' << c.b[1] << '\t' << c.beta[0] << '\t'
                << c.beta[1] << '\t' << c.gamma[0] << '\t' << c.gamma[1] << '\n'
                << std::flush;
        }
    const tally_tp t = tally_of(table);
    // Bins that fell short keep their row above; this closing comment line says how many there are
    // and why.
    if (t.not_certified() > 0)
        out << "# " << shortfall(t, request)
            << (t.not_certified() == 1 ? ": its s_lower is the bound proven\n" : ": their s_lower is the bound proven\n")
            << std::flush;
}

}  // namespace app
