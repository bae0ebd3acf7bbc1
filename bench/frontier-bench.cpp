// The refinement of every bin against the grid scan it starts from, side by
// side in one run: 100 steps with 1000 bins on one thread, and with 12 000
// bins on two. Prints the refinement's cost per bin, its objective
// evaluations per bin and its time as a share of the scan's; and, as a check,
// how far apart the refined tables of the 100-, 200- and 400-step grids are.
#include "vpscan/frontier/refine.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/sample-in-parallel.h"
#include "vpscan/run/done-slices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

using rows_tp = std::vector<std::optional<frontier::row_tp>>;

rows_tp scanned_rows(int n_steps, int n_bins, int n_threads)
{
    run::done_slices_tp done(n_steps, n_bins, model::arithmetic_tp::accurate);
    std::atomic<bool> stop{false};
    run::parallel_run_tp run;
    run.n_threads = n_threads;
    run.stop = &stop;
    run::sample_in_parallel(done, run);
    min_s_vps_tp store(n_steps, n_bins, model::arithmetic_tp::accurate);
    done.move_into(store);
    return frontier::rows_of(store);
}

std::map<std::string, double> seconds_of;  // per iteration, by benchmark

void record(benchmark::State& state, const std::string& name, double seconds)
{
    seconds_of[name] = seconds / static_cast<double>(state.iterations());
}

void scan_grid(benchmark::State& state)
{
    const int n_bins = static_cast<int>(state.range(0)), n_threads = static_cast<int>(state.range(1));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scanned_rows(100, n_bins, n_threads).size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    record(state, "scan " + std::to_string(n_bins), seconds);
}

void refine(benchmark::State& state)
{
    const int n_bins = static_cast<int>(state.range(0)), n_threads = static_cast<int>(state.range(1));
    const rows_tp rows = scanned_rows(100, n_bins, n_threads);
    const auto occupied = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.has_value(); });
    frontier::refine_statistics_tp statistics;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(frontier::refine(rows, n_threads, &statistics).size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    record(state, "refine " + std::to_string(n_bins), seconds);
    state.counters["bins"] = static_cast<double>(occupied);
    state.counters["evaluations_per_bin"] = static_cast<double>(statistics.evaluations) / occupied;
    state.counters["starts_per_bin"] = static_cast<double>(statistics.starts) / occupied;
    state.counters["us_per_bin"] = 1e6 * seconds / static_cast<double>(state.iterations()) / occupied;
}

BENCHMARK(scan_grid)->Args({1000, 1})->Args({12000, 2})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(refine)->Args({1000, 1})->Args({12000, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest difference in s between the refined tables of two grids.
double largest_difference(const rows_tp& a, const rows_tp& b)
{
    double largest = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] && b[k])
            largest = std::fmax(largest, std::fabs(a[k]->s - b[k]->s));
    return largest;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nrefinement / scan, 100 steps: 1000 bins (1 thread) %.3f, 12 000 bins (2 threads) %.3f\n",
                seconds_of["refine 1000"] / seconds_of["scan 1000"],
                seconds_of["refine 12000"] / seconds_of["scan 12000"]);
    std::printf("refinement, 12 000 bins on 2 threads: %.3f s (target: at most 3 s)\n",
                seconds_of["refine 12000"]);
    const rows_tp r100 = frontier::refine(scanned_rows(100, 1000, 2), 2);
    const rows_tp r200 = frontier::refine(scanned_rows(200, 1000, 2), 2);
    const rows_tp r400 = frontier::refine(scanned_rows(400, 1000, 2), 2);
    std::printf("refined least s, largest difference between grids: 100/200 %.2g, 100/400 %.2g, "
                "200/400 %.2g (target: 1e-12)\n",
                largest_difference(r100, r200), largest_difference(r100, r400),
                largest_difference(r200, r400));
    return 0;
}
