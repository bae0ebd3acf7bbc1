#include "min-s-vps.h"

#include "accurate-figures.h"
#include "fast-scan.h"

#include <cstddef>
#include <iostream>

min_s_vps_tp::min_s_vps_tp(std::int32_t n_steps, std::int32_t n_bins, arithmetic_tp arithmetic)
    // A negative count becomes a size beyond max_size(): std::length_error.
    : n_steps_mb{n_steps}, bins_mb(static_cast<std::size_t>(static_cast<std::int64_t>(n_bins))),
      arithmetic_mb{arithmetic}
{
}

std::optional<std::int32_t> min_s_vps_tp::bin_index(double vp) const
{
    if (bins_mb.empty())
        return std::nullopt;
    const auto n_bins = static_cast<long double>(bins_mb.size());
    // The factor is B - 1, so that vp = 1 lands in the last bin. For B = 1000
    // and vp in [0, 1] product and sum are exact in extended precision, which
    // keeps a vp just below a bin edge in the lower bin.
    const long double x = static_cast<long double>(vp) * (n_bins - 1) + 0.5L;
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
    if (arithmetic_mb == arithmetic_tp::accurate)
        accurate::refigure(*offer);
    const std::optional<std::int32_t> k = bin_index(offer->vp_mb);
    if (!k)
        return;
    std::unique_ptr<s_vp_tp>& bin = bins_mb[static_cast<std::size_t>(*k)];
    // Written as "not (new >= kept)", so that a NaN on either side takes the bin.
    if (!bin || !(offer->s_mb >= bin->s_mb))
        bin = std::move(offer);
}

void min_s_vps_tp::sample()
{
    const std::int32_t n_steps = n_steps_mb;
    std::cerr << n_steps << " steps:" << std::flush;
    // One step gives i_max = 0, where no ratio is defined: nothing is offered
    // and no index is reported, as for a count of 0 or less.
    if (n_steps >= 2) {
        for (std::int32_t i_a_0 = 0; i_a_0 < n_steps; ++i_a_0) {
            std::cerr << ' ' << i_a_0 << std::flush;
            sample_slice(i_a_0);
        }
    }
    std::cerr << '\n' << std::flush;
}

void min_s_vps_tp::sample_slice(std::int32_t i_a_0)
{
    scan_slice(*this, n_steps_mb, i_a_0);
}

void min_s_vps_tp::output() const
{
    std::cout << "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1\n" << std::flush;
    for (std::size_t k = 0; k < bins_mb.size(); ++k) {
        const s_vp_tp* kept = bins_mb[k].get();
        if (!kept)
            continue;
        std::cout << k << '\t' << kept->vp_mb << '\t' << kept->s_mb << '\t' << kept->a_mb[0]
                  << '\t' << kept->a_mb[1] << '\t' << kept->b_mb[0] << '\t' << kept->b_mb[1]
                  << '\t' << kept->beta_mb[0] << '\t' << kept->beta_mb[1] << '\t'
                  << kept->gamma_mb[0] << '\t' << kept->gamma_mb[1] << '\n'
                  << std::flush;
    }
}
