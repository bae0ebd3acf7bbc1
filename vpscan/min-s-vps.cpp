#include "vpscan/min-s-vps.h"

#include "vpscan/s-vp.h"

#include <cstddef>
#include <iostream>
#include <limits>

min_s_vps_tp::min_s_vps_tp(std::int32_t n_steps, std::int32_t n_bins, model::arithmetic_tp arithmetic,
                           double vp_max)
    // A negative count becomes a size beyond max_size(): std::length_error.
    : n_steps_mb{n_steps}, bins_mb(static_cast<std::size_t>(static_cast<std::int64_t>(n_bins))),
      arithmetic_mb{arithmetic}, vp_max_mb{vp_max}
{
}

std::optional<std::int32_t> min_s_vps_tp::bin_index(double vp) const
{
    return bin_index_of(vp, bins_mb.size(), vp_max_mb);
}

double min_s_vps_tp::bin_scale() const
{
    return static_cast<double>(bin_factor(bins_mb.size(), vp_max_mb));
}

long double bin_factor(std::size_t bin_count, double vp_max)
{
    return (static_cast<long double>(bin_count) - 1) / vp_max;
}

std::vector<double> min_s_vps_tp::kept_s() const
{
    std::vector<double> s(bins_mb.size(), std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < bins_mb.size(); ++k)
        if (bins_mb[k])
            s[k] = bins_mb[k]->s_mb;
    return s;
}

std::optional<std::int32_t> bin_index_of(double vp, std::size_t bin_count, double vp_max)
{
    if (bin_count == 0)
        return std::nullopt;
    const auto n_bins = static_cast<long double>(bin_count);
    // The factor is (B - 1) / vp_max, so that vp = vp_max lands in the last
    // bin. For vp_max = 1 it is B - 1 exactly, and for B = 1000 and vp in
    // [0, 1] product and sum are exact in extended precision, which keeps a vp
    // just below a bin edge in the lower bin.
    const long double x = static_cast<long double>(vp) * bin_factor(bin_count, vp_max) + 0.5L;
    // Also false for a NaN; inside the range the truncation is defined.
    if (!(x > -1 && x < n_bins))
        return std::nullopt;
    return static_cast<std::int32_t>(x);
}

void min_s_vps_tp::try_to_store(std::int32_t i_a_0, std::int32_t i_b_0, std::int32_t i_beta_0,
                                std::int32_t i_beta_1, std::int32_t i_gamma_0,
                                std::int32_t i_gamma_1, std::int32_t i_max)
{
    auto offer = std::make_unique<s_vp_tp>(i_a_0, i_b_0, i_beta_0, i_beta_1, i_gamma_0,
                                           i_gamma_1, i_max);
    if (arithmetic_mb == model::arithmetic_tp::accurate)
        refigure_accurately(*offer);
    const std::optional<std::int32_t> k = bin_index(offer->vp_mb);
    if (!k)
        return;
    std::unique_ptr<s_vp_tp>& bin = bins_mb[static_cast<std::size_t>(*k)];
    // Written as "not (new >= kept)", so that a NaN on either side takes the bin.
    if (!bin || !(offer->s_mb >= bin->s_mb))
        bin = std::move(offer);
}

void min_s_vps_tp::output() const
{
    std::cout << table_header << std::flush;
    for (std::size_t k = 0; k < bins_mb.size(); ++k) {
        const s_vp_tp* kept = bins_mb[k].get();
        if (!kept)
            continue;
        write_table_line(std::cout, static_cast<std::int64_t>(k), kept->vp_mb, kept->s_mb,
                         kept->a_mb, kept->b_mb, kept->beta_mb, kept->gamma_mb);
        std::cout << std::flush;
    }
}

void write_table_line(std::ostream& out, std::int64_t k, double vp, double s,
                      const pair_tp& a, const pair_tp& b,
                      const pair_tp& beta, const pair_tp& gamma)
{
    out << k << '\t' << vp << '\t' << s << '\t' << a[0] << '\t' << a[1] << '\t' << b[0] << '\t'
        << b[1] << '\t' << beta[0] << '\t' << beta[1] << '\t' << gamma[0] << '\t' << gamma[1]
        << '\n';
}
