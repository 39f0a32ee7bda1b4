#pragma once

#include "platform/qt/QtMainQueue.h"

#include <QApplication>
#include <QElapsedTimer>

// The real main loop on a wall clock that can be moved forward, so a screenshot "six seconds
// later" needs no six-second wait.
class ShiftedQueue final : public platform::MainQueue {
public:
    double now() const override { return loop_.now() + shift_; }
    // Unshifted, like the loop's timers: a breath keeps its real timeline.
    double monotonicNow() const override { return loop_.monotonicNow(); }
    // Shifted with the wall clock: what is drawn moves on with it.
    double steadyNow() const override { return loop_.steadyNow() + shift_; }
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

// Runs the real event loop for a while, so frames are painted and timers fire.
inline void pumpEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}
