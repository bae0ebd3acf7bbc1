// The "r-n-series-guess" strategy: estimates g from the share of outcomes 0
// in the core's series of the last N measurement outcomes.
#pragma once

#include "h2.h"
#include "params.h"
#include "uniform-tracking.h"
#include "uniform-tracking_nser-guess.h"

#include <ostream>
#include <stdexcept>
#include <string>

// With p_0 = |M0(0,0)|^2 and p_1 = |M0(1,1)|^2, outcome 0 has probability
// (1 - g) p_0 + g p_1; a share r of zeros gives g = (r - p_0) / (p_1 - p_0),
// not clamped to [0, 1].
class uniform_tracking_tp::r_nser_guess_tp : public uniform_tracking_tp::nser_guess_tp {
public:
    // Its message, fixed by the core's convention, speaks of sqrt(|M_11|) and
    // sqrt(|M_00|); the check is on p_0 = |M0(0,0)|^2 and p_1 = |M0(1,1)|^2
    // agreeing within 1e-10: then outcome 0 has the same probability
    // (1 - g) p_0 + g p_1 = p_0 whatever g is, the outcomes carry nothing
    // about g, and the estimate would divide by zero.
    class invalid_M_error_tp : public std::runtime_error {
    public:
        invalid_M_error_tp();
    };

    // Refuses an M0 whose |p_1 - p_0| <= 1e-10 (see invalid_M_error_tp).
    r_nser_guess_tp(params_tp& params, const operator_tp& M0);
    ~r_nser_guess_tp() override;

    // The base's report, then p_0, p_1, delta_p and p_bar, one per line.
    void stream_misc(std::ostream& o) const override;

protected:
    std::string sec_name() const override;
    void update_guess() override;

private:
    double p_0_mb;
    double p_1_mb;
    double delta_p_mb;
    double p_bar_mb;
};
