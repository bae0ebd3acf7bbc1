// The store's own sample: the fixed run's slices in order, each by the
// scan. It is declared with the store but lives with the scan, so that the
// store knows nothing of how a slice is scanned.
#include "vpscan/min-s-vps.h"
#include "vpscan/scan/fast-scan.h"

#include <cstdint>
#include <iostream>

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
    scan::scan_slice(*this, n_steps_mb, i_a_0);
}
