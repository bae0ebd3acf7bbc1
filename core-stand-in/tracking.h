// Stand-in for the simulator core: the root of the tracking simulations.
// Only what the guess strategies need; the real core replaces this folder.
#pragma once

class tracking_tp {
public:
    virtual ~tracking_tp() = default;
};
