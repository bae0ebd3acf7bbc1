// The fast sampler against the literal offering loop on the same slice of
// the real grid (100 steps, 1000 bins), and the full sample() of vpscan.
// Prints the ratios at the end; absolute times on a shared machine vary.
#include "fast-scan.h"
#include "literal-offers.h"
#include "min-s-vps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int n_steps = 100;
constexpr int n_bins = 1000;
constexpr int slice = 37;

void literal_slice(benchmark::State& state)
{
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        offer_slice_literally(store, n_steps, slice);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

void fast_slice(benchmark::State& state)
{
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        scan_slice(store, n_steps, slice);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

void full_sample(benchmark::State& state)
{
    std::ostringstream progress;
    std::streambuf* saved = std::cerr.rdbuf(progress.rdbuf());
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        store.sample();
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
    std::cerr.rdbuf(saved);
}

// Keeps the real time per iteration of every run, for the ratios.
class ratio_reporter_tp : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(literal_slice)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(fast_slice)->Unit(benchmark::kMillisecond);
BENCHMARK(full_sample)->Iterations(3)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter_tp reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.seconds;
    if (t.count("literal_slice") && t.count("fast_slice"))
        std::printf("slice %d: fast sampler %.0f times the literal offers\n", slice,
                    t.at("literal_slice") / t.at("fast_slice"));
    if (t.count("literal_slice") && t.count("full_sample"))
        std::printf("full grid: %.2f s; the literal offers would take about %.0f s "
                    "(100 slices like this one), %.0f times as long\n",
                    t.at("full_sample"), n_steps * t.at("literal_slice"),
                    n_steps * t.at("literal_slice") / t.at("full_sample"));
    benchmark::Shutdown();
}
