// Stand-in for the simulator core: the tracking simulation that runs one
// guess strategy over a stream of measurement outcomes.
#pragma once

#include "tracking.h"

#include <memory>

class uniform_tracking_tp : public tracking_tp {
public:
    class guess_tp;
    class nser_guess_tp;
    class r_nser_guess_tp;

    explicit uniform_tracking_tp(std::unique_ptr<guess_tp> guess);
    ~uniform_tracking_tp() override;

    // Hands one measurement outcome to the strategy.
    void measure(int outcome);
    // The strategy's current estimate.
    double estimate() const;

protected:
    // The active strategy, owned.
    std::unique_ptr<guess_tp> guess_mb;
};
