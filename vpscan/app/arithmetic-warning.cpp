/*
 * Tells the user on standard error how far the compatible arithmetic can be off, and prints
 * nothing where the error stays within 1e-9. One function estimates it from the step count alone.
 * The other needs a filled store and recomputes each kept configuration in the accurate
 * arithmetic.
 */
#include "vpscan/app/arithmetic-warning.h"

#include "vpscan/s-vp.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

namespace app {

void warn_about_the_compatible_arithmetic(const scan_options_tp& options)
{
    if (options.arithmetic() != model::arithmetic_tp::compatible)
        return;
    // Naming the compatible arithmetic explicitly warns even on the default grid; a default run
    // that did not name it stays quiet here.
    if (!options.chosen_arithmetic && options.is_default_run())
        return;
    const double error = model::compatible_error_estimate(options.n_steps);
    // The negated comparison also returns on a NaN estimate.
    if (!(error > 1e-9))
        return;
    char size[32];
    std::snprintf(size, sizeof size, "%.2g", error);
    std::cerr << "vpscan: warning: the compatible arithmetic's s and vp can be off by up to about "
              << size << " on a grid of " << options.n_steps
              << " steps (the accurate one: 2.2e-16)\n";
}

void note_the_fixed_tables_wrong_bins(const min_s_vps_tp& store)
{
    std::vector<std::size_t> wrong;
    std::size_t worst = 0;
    double worst_error = 0, worst_exact = 0;
    for (std::size_t k = 0; k < store.bins_mb.size(); ++k) {
        const s_vp_tp* kept = store.bins_mb[k].get();
        if (!kept)
            continue;
        // The same configuration in the accurate arithmetic (within 2^-52).
        s_vp_tp exact(kept->i_a_0_mb, kept->i_b_0_mb, kept->i_beta_0_mb, kept->i_beta_1_mb,
                      kept->i_gamma_0_mb, kept->i_gamma_1_mb, kept->i_max_mb);
        refigure_accurately(exact);
        const double error = std::fabs(kept->s_mb - exact.s_mb);
        if (!(error > 1e-9))
            continue;
        wrong.push_back(k);
        // The strict comparison keeps the lowest bin among equal errors. Any error that gets here
        // exceeds 1e-9, so the first one sets worst, which names an occupied bin whenever wrong is
        // not empty.
        if (error > worst_error) {
            worst = k;
            worst_error = error;
            worst_exact = exact.s_mb;
        }
    }
    if (wrong.empty())
        return;
    std::ostringstream line;
    line << "vpscan: note: the compatible arithmetic gets s wrong in " << (wrong.size() == 1 ? "bin" : "bins");
    for (std::size_t i = 0; i < wrong.size(); ++i)
        line << (i == 0 ? " " : ", ") << wrong[i];
    line << ": bin " << worst << " holds s = " << store.bins_mb[worst]->s_mb
         << " where that configuration's exact s is " << worst_exact
         << " (vpscan --arithmetic accurate gives the accurate table, vpscan --refine the continuous frontier)\n";
    std::cerr << line.str();
}

}  // namespace app
