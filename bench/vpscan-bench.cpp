// The fast sampler against the literal offering loop on the same slice of
// the real grid (100 steps, 1000 bins), the full sample() of vpscan on every
// vector path, and the growth of sample()'s cost with the step count in both
// arithmetics. Prints the ratios (the accurate arithmetic's against the
// specified one's at every step count) and the fitted cost exponents at the
// end; absolute times on a shared machine vary, the ratios measured in one
// run hold better.
#include "fast-scan.h"
#include "literal-offers.h"
#include "min-s-vps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int n_steps = 100;
constexpr int n_bins = 1000;
constexpr int slice = 37;
const std::vector<int> growth_steps = {25, 50, 100, 150, 200};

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
            scan_slice(store, n_steps, i_a_0, path);
        benchmark::DoNotOptimize(store.bins_mb.data());
    }
    state.SetLabel(simd_path_name(path));
}

// range(0): the step count; range(1): 0 specified, 1 accurate arithmetic.
void sample_growth(benchmark::State& state)
{
    const auto steps = static_cast<int>(state.range(0));
    const arithmetic_tp arithmetic =
        state.range(1) ? arithmetic_tp::accurate : arithmetic_tp::specified;
    quiet_progress_tp quiet;
    for (auto _ : state) {
        min_s_vps_tp store(steps, n_bins, arithmetic);
        store.sample();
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
                seconds[run.run_name.function_name
                        + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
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

void print_summary(const std::map<std::string, double>& t)
{
    const auto has = [&](const std::string& name) { return t.count(name) != 0; };
    if (has("literal_slice") && has("fast_slice"))
        std::printf("slice %d: fast sampler %.0f times the literal offers\n", slice,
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
    if (has("sample_at_100/100/0") && has("sample_at_100/100/1"))
        std::printf("100 steps, three runs each: the accurate arithmetic takes %.2f times the "
                    "specified one\n",
                    t.at("sample_at_100/100/1") / t.at("sample_at_100/100/0"));
    for (const int arithmetic : {0, 1}) {
        const char* name_of = arithmetic ? "accurate" : "specified";
        const std::string suffix = "/" + std::to_string(arithmetic);
        std::vector<double> n, s;
        for (int steps : growth_steps) {
            const std::string name = "sample_growth/" + std::to_string(steps) + suffix;
            if (!has(name))
                continue;
            n.push_back(steps);
            s.push_back(t.at(name));
            std::printf("sample() at %3d steps, %-9s arithmetic: %.3f s", steps, name_of,
                        t.at(name));
            const std::string specified = "sample_growth/" + std::to_string(steps) + "/0";
            if (arithmetic && has(specified))
                std::printf(" (%.2f times the specified arithmetic)", t.at(name) / t.at(specified));
            std::printf("\n");
        }
        if (n.size() >= 2)
            std::printf("%s arithmetic: cost exponent %.2f fitted over %zu step counts", name_of,
                        fitted_exponent(n, s), n.size());
        if (has("sample_growth/100" + suffix) && has("sample_growth/200" + suffix))
            std::printf(", %.2f from 100 to 200 steps",
                        std::log2(t.at("sample_growth/200" + suffix)
                                  / t.at("sample_growth/100" + suffix)));
        if (n.size() >= 2)
            std::printf("\n");
    }
}

}  // namespace

BENCHMARK(literal_slice)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(fast_slice)->Unit(benchmark::kMillisecond);
BENCHMARK(full_sample)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(full_sample_on_path)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
// The two arithmetics of each step count side by side; 100 steps three times,
// where the ratio is the target.
BENCHMARK(sample_growth)
    ->ArgsProduct({{25, 50, 100, 150, 200}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sample_growth)
    ->Name("sample_at_100")
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter_tp reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.seconds);
    benchmark::Shutdown();
}
