// Stand-in for the simulator core: strategies that work on the series of the
// last N measurement outcomes.
#pragma once

#include "params.h"
#include "uniform-tracking.h"
#include "uniform-tracking_guess.h"

#include <stdexcept>
#include <string>
#include <vector>

// N is read from key "N" of the strategy's section. new_outcome appends the
// outcome, drops the oldest while more than N are stored, calls update_guess
// and makes g_mb the current guess.
class uniform_tracking_tp::nser_guess_tp : public uniform_tracking_tp::guess_tp {
public:
    class N_smaller_than_one_error_tp : public std::runtime_error {
    public:
        explicit N_smaller_than_one_error_tp(const std::string& sec_name);
    };

    nser_guess_tp(params_tp& params, const std::string& sec_name);
    ~nser_guess_tp() override;

    void new_outcome(int outcome) override;

protected:
    // Recomputes g_mb from outcomes_mb.
    virtual void update_guess() = 0;

    std::vector<int> outcomes_mb;  // oldest first, at most N_mb
    unsigned int N_mb;             // at least 1
    double g_mb = 0;
};
