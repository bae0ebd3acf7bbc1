// The scan against the literal offers on the same slice of
// the real grid (100 steps, 1000 bins), the full sample() of vpscan on every
// vector path, the growth of sample()'s cost with the step count in both
// arithmetics and with 1000 and 12 000 bins, the same without anchor rows,
// two threads against one, and the accurate arithmetic's own artanh against
// the library's x87 one. Prints the ratios and the fitted cost
// exponents at the end; absolute times on a shared machine vary, the ratios
// measured in one run hold better.
#include "vpscan/scan/fast-scan.h"
#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "vpscan/run/sample-in-parallel.h"
#include "vpscan/model/artanh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int n_steps = 100;
constexpr int n_bins = 1000;
constexpr int slice = 37;
const std::vector<std::int64_t> growth_steps = {25, 50, 100, 200, 300, 400, 600};
const std::vector<std::int64_t> thread_steps = {200, 400};

// Progress text of sample() away from the benchmark's output.
class quiet_progress_tp {
public:
    quiet_progress_tp() : saved_mb{std::cerr.rdbuf(sink_mb.rdbuf())} {}
    ~quiet_progress_tp() { std::cerr.rdbuf(saved_mb); }

private:
    std::ostringstream sink_mb;
    std::streambuf* saved_mb;
};

void literal_slice(benchmark::State& state)
{
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        reference::offer_slice_literally(store, n_steps, slice);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

void fast_slice(benchmark::State& state)
{
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        scan::scan_slice(store, n_steps, slice);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

// sample() as vpscan runs it, with the path the processor allows.
void full_sample(benchmark::State& state)
{
    quiet_progress_tp quiet;
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        store.sample();
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

// The same grid through one forced vector path.
void full_sample_on_path(benchmark::State& state)
{
    const auto path = static_cast<simd_path_tp>(state.range(0));
    if (!simd_path_supported(path)) {
        state.SkipWithError("the processor lacks this path");
        return;
    }
    for (auto _ : state) {
        min_s_vps_tp store(n_steps, n_bins);
        for (int i_a_0 = 0; i_a_0 < n_steps; ++i_a_0)
            scan::scan_slice(store, n_steps, i_a_0, path);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
    state.SetLabel(simd_path_name(path));
}

// range(0): the step count; range(1): 0 specified, 1 accurate arithmetic;
// range(2): the bin count. One thread, as sample() runs.
void sample_growth(benchmark::State& state)
{
    const auto steps = static_cast<int>(state.range(0));
    const model::arithmetic_tp arithmetic =
        state.range(1) ? model::arithmetic_tp::accurate : model::arithmetic_tp::compatible;
    quiet_progress_tp quiet;
    for (auto _ : state) {
        min_s_vps_tp store(steps, static_cast<int>(state.range(2)), arithmetic);
        store.sample();
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

// The baseline of the anchor rows: the same scan with every row screened
// (range(0): steps; compatible arithmetic, 1000 bins).
void sample_without_anchors(benchmark::State& state)
{
    const auto steps = static_cast<int>(state.range(0));
    scan::scan_sharing_tp every_row;
    every_row.anchor_rows = false;
    for (auto _ : state) {
        min_s_vps_tp store(steps, n_bins, model::arithmetic_tp::compatible);
        for (int i_a_0 = 0; i_a_0 < steps; ++i_a_0)
            scan::scan_slice(store, steps, i_a_0, best_simd_path(), every_row);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

// range(0): steps, range(1): threads; accurate arithmetic, 1000 bins, wall time.
void sample_threads(benchmark::State& state)
{
    const auto steps = static_cast<int>(state.range(0));
    run::parallel_run_tp run;
    run.n_threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        min_s_vps_tp store(steps, n_bins, model::arithmetic_tp::accurate);
        run::sample_in_parallel(store, run);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
}

// Keeps the CPU time per iteration of every run, for the ratios (on a
// loaded machine it varies less than the real time; all of this is one
// thread).
class ratio_reporter_tp : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                // Threaded runs by the clock, everything else by CPU time.
                seconds[run.run_name.function_name
                        + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    (run.run_name.function_name == "sample_threads" ? run.real_accumulated_time
                                                                   : run.cpu_accumulated_time)
                    / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

// Least-squares slope of log t against log n: t grows as n to that power.
double fitted_exponent(const std::vector<double>& n, const std::vector<double>& t)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double m = static_cast<double>(n.size());
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double x = std::log(n[i]), y = std::log(t[i]);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

// range(0): 0 the library's atanhl (x87, its last bit differs by processor),
// 1 the accurate arithmetic's own artanh; 4096 arguments with e^2 > 1/4 as
// the amplitude pairs make them.
void artanh_call(benchmark::State& state)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.5, 1);
    std::vector<long double> arguments(4096);
    for (long double& e : arguments)
        e = unit(random);
    const bool own = state.range(0) == 1;
    for (auto _ : state)
        for (const long double e : arguments)
            benchmark::DoNotOptimize(own ? model::artanh_of(e) : atanhl(e));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(arguments.size()));
}

void print_summary(const std::map<std::string, double>& t)
{
    const auto has = [&](const std::string& name) { return t.count(name) != 0; };
    if (has("literal_slice") && has("fast_slice"))
        std::printf("slice %d: scan %.0f times the literal offers\n", slice,
                    t.at("literal_slice") / t.at("fast_slice"));
    if (has("literal_slice") && has("full_sample"))
        std::printf("full grid: %.3f s; the literal offers would take about %.0f s "
                    "(100 slices like this one), %.0f times as long\n",
                    t.at("full_sample"), n_steps * t.at("literal_slice"),
                    n_steps * t.at("literal_slice") / t.at("full_sample"));
    for (int path = 0; path < 3; ++path) {
        const std::string name = "full_sample_on_path/" + std::to_string(path);
        if (has(name) && has("full_sample"))
            std::printf("path %-6s: %.3f s, %.2f times the chosen path's time\n",
                        simd_path_name(static_cast<simd_path_tp>(path)), t.at(name),
                        t.at(name) / t.at("full_sample"));
    }
    if (has("artanh_call/0") && has("artanh_call/1") && has("sample_at_100/100/1/1000")) {
        // The accurate run at 100 steps takes artanh about 97 000 times (counted
        // once; the branch tables' rows with e^2 > 1/4).
        constexpr double calls_per_run = 97254;
        const double per_call_own = t.at("artanh_call/1") / 4096, per_call_library = t.at("artanh_call/0") / 4096;
        std::printf("artanh: own %.1f ns a call, the library's atanhl %.1f ns (%.2f times); in the "
                    "accurate run at 100 steps the difference is %+.2f %% of its %.3f s\n",
                    per_call_own * 1e9, per_call_library * 1e9, per_call_own / per_call_library,
                    100 * calls_per_run * (per_call_own - per_call_library) / t.at("sample_at_100/100/1/1000"),
                    t.at("sample_at_100/100/1/1000"));
    }
    if (has("sample_at_100/100/0/1000") && has("sample_at_100/100/1/1000"))
        std::printf("100 steps, three runs each: the accurate arithmetic takes %.2f times the "
                    "specified one\n",
                    t.at("sample_at_100/100/1/1000") / t.at("sample_at_100/100/0/1000"));
    for (const int bins : {1000, 12000})
        for (const int arithmetic : {0, 1}) {
            const char* name_of = arithmetic ? "accurate" : "specified";
            const std::string suffix = "/" + std::to_string(arithmetic) + "/" + std::to_string(bins);
            std::vector<double> n, s, n_far, s_far;
            for (int steps : growth_steps) {
                const std::string name = "sample_growth/" + std::to_string(steps) + suffix;
                if (!has(name))
                    continue;
                n.push_back(steps);
                s.push_back(t.at(name));
                if (steps >= 200) {
                    n_far.push_back(steps);
                    s_far.push_back(t.at(name));
                }
                std::printf("sample() at %3d steps, %5d bins, %-9s: %8.3f s", steps, bins, name_of,
                            t.at(name));
                const std::string specified = "sample_growth/" + std::to_string(steps) + "/0/"
                                              + std::to_string(bins);
                if (arithmetic && has(specified))
                    std::printf(" (%.2f times the compatible arithmetic)", t.at(name) / t.at(specified));
                const std::string plain = "sample_without_anchors/" + std::to_string(steps);
                if (!arithmetic && bins == 1000 && has(plain))
                    std::printf(" (without anchor rows %.3f s: %.2f times faster)", t.at(plain),
                                t.at(plain) / t.at(name));
                std::printf("\n");
            }
            if (n.size() >= 2)
                std::printf("%s, %d bins: cost exponent %.2f over all, %.2f from 200 steps on\n",
                            name_of, bins, fitted_exponent(n, s),
                            n_far.size() >= 2 ? fitted_exponent(n_far, s_far) : 0.0);
        }
    std::vector<double> n_plain, s_plain;
    for (int steps : growth_steps)
        if (steps >= 200 && has("sample_without_anchors/" + std::to_string(steps))) {
            n_plain.push_back(steps);
            s_plain.push_back(t.at("sample_without_anchors/" + std::to_string(steps)));
        }
    if (n_plain.size() >= 2)
        std::printf("without anchor rows: cost exponent %.2f from 200 steps on\n",
                    fitted_exponent(n_plain, s_plain));
    for (const int steps : thread_steps)
        if (has("sample_threads/" + std::to_string(steps) + "/1")
            && has("sample_threads/" + std::to_string(steps) + "/2"))
            std::printf("%d steps, accurate, wall time: 1 thread %.2f s, 2 threads %.2f s: %.2f "
                        "times faster\n",
                        steps, t.at("sample_threads/" + std::to_string(steps) + "/1"),
                        t.at("sample_threads/" + std::to_string(steps) + "/2"),
                        t.at("sample_threads/" + std::to_string(steps) + "/1")
                            / t.at("sample_threads/" + std::to_string(steps) + "/2"));
}

}  // namespace

BENCHMARK(literal_slice)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(fast_slice)->Unit(benchmark::kMillisecond);
BENCHMARK(artanh_call)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(full_sample)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(full_sample_on_path)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
// The two arithmetics and two bin counts of each step count side by side;
// 100 steps three times, where the ratio is a target.
BENCHMARK(sample_growth)
    ->ArgsProduct({growth_steps, {0, 1}, {1000, 12000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sample_growth)
    ->Name("sample_at_100")
    ->Args({100, 0, 1000})
    ->Args({100, 1, 1000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sample_without_anchors)
    ->ArgsProduct({growth_steps})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sample_threads)
    ->ArgsProduct({thread_steps, {1, 2}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter_tp reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.seconds);
    benchmark::Shutdown();
}
