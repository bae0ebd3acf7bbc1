// The certificates' cost: the refined table of 100 steps, then chosen bins
// certified to a chosen gap, each on one thread; prints each bin's outcome,
// boxes and boxes a second.
// usage: certify-bench BINS EPS SECONDS BIN...   (BIN "all": every bin, on THREADS
//        from the environment, default 2)
//        certify-bench boxes BINS EPS BOXES BIN... (the same with a budget of BOXES boxes a
//        bin; "all" also prints each bin not certified with its bound and boxes)
//        certify-bench by-eps BINS BOXES BIN...  (each bin to 1e-4, 1e-8 and 1e-12 within
//        BOXES boxes, with the second-order leaves and, side by side, with the first-order
//        bounds alone (the claim without its refined point): outcome, boxes and seconds of
//        each, and the ratios of boxes)
//        certify-bench ratio BINS BOXES BIN...   (each bin, or "all", to 1e-4 and 1e-12 within
//        BOXES boxes with the second-order leaves: boxes of each and their ratio)
#include "vpscan/certify/certify-rows.h"
#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/run/sample-in-parallel.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <algorithm>

namespace {

using rows_tp = std::vector<std::optional<frontier::row_tp>>;

rows_tp refined_rows(int n_steps, int n_bins)
{
    run::done_slices_tp done(n_steps, n_bins, model::arithmetic_tp::accurate);
    std::atomic<bool> stop{false};
    run::parallel_run_tp run;
    run.n_threads = 2;
    run.stop = &stop;
    run::sample_in_parallel(done, run);
    min_s_vps_tp store(n_steps, n_bins, model::arithmetic_tp::accurate);
    done.move_into(store);
    return frontier::refine(frontier::rows_of(store), 2, nullptr, 1);
}

const char* outcome_name(certify::outcome_tp o)
{
    switch (o) {
    case certify::outcome_tp::certified: return "certified";
    case certify::outcome_tp::not_within: return "not within";
    case certify::outcome_tp::out_of_time: return "out of time";
    case certify::outcome_tp::refuted: return "refuted";
    case certify::outcome_tp::out_of_boxes: return "out of boxes";
    case certify::outcome_tp::stopped: return "stopped";
    }
    return "?";
}

struct timed_tp {
    certify::certificate_tp c;
    double seconds;
};

timed_tp timed_certificate(const certify::bin_claim_tp& claim, std::int64_t boxes)
{
    certify::budget_tp budget;
    budget.box_limit = boxes;
    const auto start = std::chrono::steady_clock::now();
    const certify::certificate_tp c = certify::certify_bin(claim, budget);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {c, took.count()};
}

// Boxes per bin by EPS, with and without the second-order leaves.
int by_eps(int n_bins, std::int64_t boxes, const std::vector<std::size_t>& bins)
{
    const rows_tp rows = refined_rows(100, n_bins);
    const double epsilons[] = {1e-4, 1e-8, 1e-12};
    std::printf("bin vp | second order: EPS outcome boxes seconds ... | first order: ... | boxes 1e-12/1e-4 | "
                "first/second order boxes at 1e-4\n");
    double total[2][3] = {};
    for (const std::size_t k : bins) {
        if (k >= rows.size() || !rows[k])
            continue;
        const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), rows.size(), 1);
        std::printf("%zu %.6g |", k, rows[k]->vp);
        std::int64_t counts[2][3] = {};
        for (int order = 0; order < 2; ++order) {
            for (int i = 0; i < 3; ++i) {
                certify::bin_claim_tp claim = certify::claim_of(*rows[k], range, epsilons[i]);
                if (order == 1)
                    claim.point.reset();
                const timed_tp t = timed_certificate(claim, boxes);
                counts[order][i] = t.c.boxes;
                total[order][i] += t.seconds;
                std::printf(" %g %s %lld %.2f", epsilons[i], outcome_name(t.c.outcome),
                            static_cast<long long>(t.c.boxes), t.seconds);
            }
            std::printf(" |");
        }
        std::printf(" %.2f | %.2f\n", static_cast<double>(counts[0][2]) / static_cast<double>(counts[0][0]),
                    static_cast<double>(counts[1][0]) / static_cast<double>(counts[0][0]));
        std::fflush(stdout);
    }
    std::printf("seconds in all: second order %.1f %.1f %.1f, first order %.1f %.1f %.1f\n", total[0][0],
                total[0][1], total[0][2], total[1][0], total[1][1], total[1][2]);
    return 0;
}

// Boxes per bin at 1e-4 and 1e-12 and their ratio, second-order leaves only.
int ratio(int n_bins, std::int64_t boxes, std::vector<std::size_t> bins)
{
    const rows_tp rows = refined_rows(100, n_bins);
    if (bins.empty())
        for (std::size_t k = 0; k < rows.size(); ++k)
            bins.push_back(k);
    std::printf("bin vp | boxes 1e-4 | boxes 1e-12 outcome | ratio | seconds 1e-12\n");
    double seconds = 0;
    std::int64_t total = 0;
    for (const std::size_t k : bins) {
        if (k >= rows.size() || !rows[k])
            continue;
        const frontier::bin_range_tp range = frontier::bin_range(static_cast<std::int32_t>(k), rows.size(), 1);
        const timed_tp coarse = timed_certificate(certify::claim_of(*rows[k], range, 1e-4), boxes);
        const timed_tp fine = timed_certificate(certify::claim_of(*rows[k], range, 1e-12), boxes);
        seconds += fine.seconds;
        total += fine.c.boxes;
        std::printf("%zu %.6g | %lld | %lld %s | %.2f | %.2f\n", k, rows[k]->vp,
                    static_cast<long long>(coarse.c.boxes), static_cast<long long>(fine.c.boxes),
                    outcome_name(fine.c.outcome),
                    static_cast<double>(fine.c.boxes) / static_cast<double>(coarse.c.boxes), fine.seconds);
        std::fflush(stdout);
    }
    std::printf("at 1e-12: %lld boxes in %.1f s on one thread\n", static_cast<long long>(total), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::string(argv[1]) == "by-eps") {
        std::vector<std::size_t> bins;
        for (int i = 4; i < argc; ++i)
            bins.push_back(static_cast<std::size_t>(std::atoi(argv[i])));
        return by_eps(std::atoi(argv[2]), std::atoll(argv[3]), bins);
    }
    if (argc >= 4 && std::string(argv[1]) == "ratio") {
        std::vector<std::size_t> bins;
        for (int i = 4; i < argc; ++i)
            if (std::string(argv[i]) != "all")
                bins.push_back(static_cast<std::size_t>(std::atoi(argv[i])));
        return ratio(std::atoi(argv[2]), std::atoll(argv[3]), bins);
    }
    // "boxes BINS EPS BOXES BIN...": a budget in boxes; else one in seconds.
    const bool in_boxes = argc >= 2 && std::string(argv[1]) == "boxes";
    if (in_boxes) {
        --argc;
        ++argv;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: certify-bench BINS EPS SECONDS BIN...\n"
                             "       certify-bench boxes BINS EPS BOXES BIN...\n");
        return 2;
    }
    const int n_bins = std::atoi(argv[1]);
    const double epsilon = std::atof(argv[2]);
    const rows_tp rows = refined_rows(100, n_bins);
    const auto settings_on = [&](int n_threads) {
        certify::certify_settings_tp settings{epsilon, 0, n_threads, 1};
        if (in_boxes)
            settings.boxes_per_bin = std::atoll(argv[3]);
        else
            settings.seconds_per_bin = std::atof(argv[3]);
        return settings;
    };
    if (std::string(argv[4]) == "all") {
        const char* threads_text = std::getenv("THREADS");
        const certify::certify_settings_tp settings = settings_on(threads_text ? std::atoi(threads_text) : 2);
        certify::certify_progress_tp progress;
        const auto start = std::chrono::steady_clock::now();
        const auto certificates = certify::certify_rows(rows, settings, &progress);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        int bins = 0, certified = 0;
        double worst_gap = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!certificates[k])
                continue;
            ++bins;
            const double gap = rows[k]->s - certificates[k]->s_lower;
            certified += certificates[k]->outcome == certify::outcome_tp::certified;
            if (certificates[k]->outcome != certify::outcome_tp::certified)
                std::printf("bin %zu vp %.6g: %s, s_lower %.9g, gap %.2e, %lld boxes\n", k, rows[k]->vp,
                            outcome_name(certificates[k]->outcome), certificates[k]->s_lower, gap,
                            static_cast<long long>(certificates[k]->boxes));
            worst_gap = std::max(worst_gap, gap);
        }
        std::printf("%d bins, %d certified to %g, largest gap %.2e; %lld boxes in %.1f s on %d threads\n", bins,
                    certified, epsilon, worst_gap, static_cast<long long>(progress.boxes.load()), took.count(),
                    settings.n_threads);
        return 0;
    }
    for (int i = 4; i < argc; ++i) {
        const std::size_t k = static_cast<std::size_t>(std::atoi(argv[i]));
        if (k >= rows.size() || !rows[k])
            continue;
        rows_tp one(rows.size());
        one[k] = rows[k];
        const certify::certify_settings_tp settings = settings_on(1);
        certify::certify_progress_tp progress;
        const auto start = std::chrono::steady_clock::now();
        const auto certificates = certify::certify_rows(one, settings, &progress);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const certify::certificate_tp& c = *certificates[k];
        std::printf("bin %zu vp %.6g U %.9g: %s, s_lower %.9g (gap %.2e), %lld boxes in %.2f s, %.0f boxes/s, "
                    "lambda %.4g\n",
                    k, rows[k]->vp, rows[k]->s, outcome_name(c.outcome), c.s_lower, rows[k]->s - c.s_lower,
                    static_cast<long long>(c.boxes), took.count(), c.boxes / took.count(),
                    certify::multiplier_of(*rows[k]));
        std::fflush(stdout);
    }
}
