// The binned minimum store of the grid search: the range of vp is divided
// into B bins, and each bin keeps the configuration with the least s of all
// configurations offered to it.
#pragma once

#include "vpscan/model/arithmetic.h"
#include "vpscan/s-vp.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

// The grids and bins a run may ask the store for. The indices and the bin
// index are 32-bit; beyond a million steps the branch tables alone take
// gigabytes (and the scan, whose cost grows about as the step count to the
// power 3.2, millennia), and a bin costs the store and its screen about 40
// bytes. The bins spread over vp from 0 to at least 0.01, which keeps
// (B - 1) / V below 2^34, as the screen's margins need
// (vpscan/scan/bin-screen.h).
inline constexpr std::int32_t min_n_steps = 2, max_n_steps = 1000000;
inline constexpr std::int32_t min_n_bins = 1, max_n_bins = 100000000;
inline constexpr double min_vp_max = 0.01, max_vp_max = 1;

class min_s_vps_tp {
public:
    std::int32_t n_steps_mb;
    // Entry k is empty or owns the configuration that holds bin k.
    std::vector<std::unique_ptr<s_vp_tp>> bins_mb;
    // How the figures of every offered configuration are evaluated.
    model::arithmetic_tp arithmetic_mb;
    // The bins spread over vp from 0 to vp_max_mb (1: the fixed run's).
    double vp_max_mb;

    // B = n_bins bins, all empty. A negative n_bins fails with the vector's
    // std::length_error; n_bins = 0 makes a store that takes nothing.
    min_s_vps_tp(std::int32_t n_steps, std::int32_t n_bins,
                 model::arithmetic_tp arithmetic = model::arithmetic_tp::compatible, double vp_max = 1);

    min_s_vps_tp(const min_s_vps_tp&) = delete;
    min_s_vps_tp& operator=(const min_s_vps_tp&) = delete;

    // Builds the configuration (arguments in the order of the s_vp_tp
    // constructor) and offers it to the bin of its vp. It takes the bin if the
    // bin is empty, or if its s is less than the kept one's, or if either s is
    // not a number; otherwise it is released at once, so of equal s the first
    // offered stays. A configuration whose bin index falls outside 0 ... B - 1
    // (vp not a number, infinite, or beyond the outer bins' edges) is released
    // and no bin changes. std::bad_alloc leaves the store as it was.
    void try_to_store(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
                      std::int32_t i_beta_1, std::int32_t i_gamma_0, std::int32_t i_gamma_1,
                      std::int32_t i_max);

    // Offers every configuration of the grid of n_steps_mb values per index,
    // with progress on standard error (see sample_slice for the grid).
    void sample();

    // All offers of the grid whose first index i_a_0 has the given value,
    // leaving the store exactly as offering them one by one would.
    void sample_slice(std::int32_t i_a_0);

    // The result table on standard output: a header, then one tab-separated
    // line per occupied bin.
    void output() const;

    // The s of every bin's kept record, +inf where the bin is empty.
    std::vector<double> kept_s() const;

    // The bin of a figure vp: trunc(vp * (B - 1) / vp_max + 0.5) in extended
    // precision, or nothing when that falls outside 0 ... B - 1.
    std::optional<std::int32_t> bin_index(double vp) const;

    // (B - 1) / vp_max rounded to double: the screen's scale from vp to bins.
    double bin_scale() const;
};

// The bin of a figure vp among bin_count bins over [0, vp_max], by the
// store's rule above.
std::optional<std::int32_t> bin_index_of(double vp, std::size_t bin_count, double vp_max = 1);

// (bin_count - 1) / vp_max in extended precision: the factor of the bin
// rule (for vp_max = 1 exactly bin_count - 1).
long double bin_factor(std::size_t bin_count, double vp_max);

// The table's header line, and one of its lines (in the stream's own
// number format): bin, vp, s and the eight amplitudes and parameters.
inline constexpr const char* table_header =
    "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1\n";
void write_table_line(std::ostream& out, std::int64_t k, double vp, double s,
                      const pair_tp& a, const pair_tp& b,
                      const pair_tp& beta, const pair_tp& gamma);
