// The certificates' cost: the refined table of 100 steps, then chosen bins
// certified to a chosen gap, each on one thread; prints each bin's outcome,
// boxes and boxes a second.
// usage: certify-bench BINS EPS SECONDS BIN...   (BIN "all": every bin, on THREADS
//        from the environment, default 2)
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
    done_slices_tp done(n_steps, n_bins, arithmetic_tp::accurate);
    std::atomic<bool> stop{false};
    parallel_run_tp run;
    run.n_threads = 2;
    run.stop = &stop;
    sample_in_parallel(done, run);
    min_s_vps_tp store(n_steps, n_bins, arithmetic_tp::accurate);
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: certify-bench BINS EPS SECONDS BIN...\n");
        return 2;
    }
    const int n_bins = std::atoi(argv[1]);
    const double epsilon = std::atof(argv[2]), seconds = std::atof(argv[3]);
    const rows_tp rows = refined_rows(100, n_bins);
    if (std::string(argv[4]) == "all") {
        const char* threads_text = std::getenv("THREADS");
        certify::certify_settings_tp settings{epsilon, 0, threads_text ? std::atoi(threads_text) : 2, 1, seconds};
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
                std::printf("bin %zu vp %.6g: %s, gap %.2e\n", k, rows[k]->vp, outcome_name(certificates[k]->outcome), gap);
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
        certify::certify_settings_tp settings{epsilon, 0, 1, 1, seconds};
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
    }
}
