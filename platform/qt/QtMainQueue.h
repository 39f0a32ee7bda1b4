#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <chrono>
#include <map>
#include <unordered_map>
#include <utility>

namespace platform {

class KernelTimer;

// Jobs wait on one kernel timer armed at the earliest job's exact moment, so a breath's
// phase changes are not rounded to the millisecond as Qt's timers would round them.
class QtMainQueue final : public QObject, public MainQueue {
    Q_OBJECT
public:
    explicit QtMainQueue(QObject *parent = nullptr);

    double now() const override;
    double monotonicNow() const override;
    double steadyNow() const override;
    Ticket post(double delaySeconds, Job job) override;
    void cancel(Ticket ticket) override;

private:
    using Clock = std::chrono::steady_clock;
    // Due order: by moment, then by ticket, so jobs due together run in the order posted.
    using Key = std::pair<Clock::time_point, Ticket>;

    void runDue();
    void armForNext();

    KernelTimer *timer_;
    // Wall-clock seconds less monotonic seconds when the queue was made.
    double steadyOffset_;
    Ticket nextTicket_ = 1;
    std::map<Key, Job> jobs_;
    std::unordered_map<Ticket, Clock::time_point> dueAt_;
};

} // namespace platform
