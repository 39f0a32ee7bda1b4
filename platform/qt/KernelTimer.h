#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace platform {

// An alarm on the monotonic clock (the one std::chrono::steady_clock and Qt's timers
// read), rung on the main loop: once at a moment, or then again every period. It is a
// kernel timerfd armed at the exact nanosecond, so nothing is rounded to milliseconds and
// a repeating alarm does not drift. Where no timerfd can be had (the process is out of
// descriptors), a precise Qt timer stands in, at whole milliseconds rounded up.
class KernelTimer final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    KernelTimer(std::function<void()> ring, QObject *parent = nullptr);
    ~KernelTimer() override;

    // Replaces any earlier arming. A moment already past rings on the next turn of the
    // loop. However many periods a busy loop let pass, it rings once for them.
    void armAt(Clock::time_point when, std::chrono::nanoseconds period = {});
    void disarm();

private:
    void expired();
    void fallbackExpired();

    std::function<void()> ring_;
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *fallback_ = nullptr;
    std::chrono::milliseconds fallbackPeriod_{};
};

} // namespace platform
