#pragma once

#include "platform/QtMainQueue.h"

// The real main loop on a clock that can be moved forward, so a screenshot "six seconds
// later" needs no six-second wait.
class ShiftedQueue final : public platform::MainQueue {
public:
    double now() const override { return loop_.now() + shift_; }
    Ticket post(double delaySeconds, Job job) override
    {
        return loop_.post(delaySeconds, std::move(job));
    }
    void cancel(Ticket ticket) override { loop_.cancel(ticket); }
    void skip(double seconds) { shift_ += seconds; }

private:
    platform::QtMainQueue loop_;
    double shift_ = 0;
};
