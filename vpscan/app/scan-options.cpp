/*
 * Settles which arithmetic a run uses when none was chosen, and from that whether its table is the
 * fixed one.
 */
#include "vpscan/app/scan-options.h"

namespace app {

model::arithmetic_tp scan_options_tp::arithmetic() const
{
    if (chosen_arithmetic)
        return *chosen_arithmetic;
    if (refine || action == action_tp::evaluate)
        return model::arithmetic_tp::accurate;
    return n_steps == default_n_steps && n_bins == default_n_bins && vp_max == 1
               ? model::arithmetic_tp::compatible
               : model::arithmetic_tp::accurate;
}

bool scan_options_tp::is_default_run() const
{
    // Asks arithmetic(), not the raw option: --refine alone makes it accurate and so rules the
    // default run out.
    return n_steps == default_n_steps && n_bins == default_n_bins && vp_max == 1
           && arithmetic() == model::arithmetic_tp::compatible && digits == run::default_digits;
}

}  // namespace app
