// Stand-in for the simulator core: the abstract guess strategy.
#pragma once

#include "uniform-tracking.h"

#include <ostream>
#include <string>

// Behaviour chosen for the stand-in: guess() returns guess_mb, reset() sets
// it to 0, and stream_misc writes "section = " and the section name, then
// "guess = " and guess_mb, one line each.
class uniform_tracking_tp::guess_tp {
public:
    virtual void reset();
    virtual void new_outcome(int outcome) = 0;
    virtual double guess();
    virtual void stream_misc(std::ostream& o) const;

protected:
    virtual std::string sec_name() const = 0;

public:
    virtual ~guess_tp();

protected:
    double guess_mb = 0;
};
