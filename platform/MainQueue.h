#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

// Work on the main thread's loop, now or after a delay, and the wall clock it runs by.
// Everything Nuvel does runs on this one loop, so nothing here is locked.
class MainQueue {
public:
    using Job = std::function<void()>;
    using Ticket = quint64;

    virtual ~MainQueue() = default;

    // Wall-clock time in seconds since 1970-01-01 00:00:00 UTC, sub-second resolution.
    virtual double now() const = 0;
    // Seconds on a clock that only moves forward, at a steady rate, from an arbitrary
    // origin: the clock post() waits by. Deadlines are reckoned on it, since the wall
    // clock may be set back or forward at any moment.
    virtual double monotonicNow() const = 0;
    // Seconds since 1970 like now(), but carried on by the monotonic clock from where the
    // wall clock stood when the queue was made: it never jumps when the wall clock is set
    // (and, like the monotonic clock, stands still while the machine sleeps). What moves on
    // screen draws by it.
    virtual double steadyNow() const = 0;
    // Runs job on a later turn of the loop, at least delaySeconds from now (0: next turn).
    virtual Ticket post(double delaySeconds, Job job) = 0;
    // Drops a posted job that has not run yet; a ticket that already ran is ignored.
    virtual void cancel(Ticket ticket) = 0;
};

} // namespace platform
