#include "platform/qt/KernelTimer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

timespec toTimespec(std::chrono::nanoseconds span)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(span);
    return timespec{time_t(seconds.count()), long((span - seconds).count())};
}

} // namespace

KernelTimer::KernelTimer(std::function<void()> ring, QObject *parent)
    : QObject(parent)
    , ring_(std::move(ring))
    , fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, &KernelTimer::expired);
        return;
    }
    fallback_ = new QTimer(this);
    fallback_->setTimerType(Qt::PreciseTimer);
    connect(fallback_, &QTimer::timeout, this, &KernelTimer::fallbackExpired);
}

KernelTimer::~KernelTimer()
{
    if (fd_ >= 0) {
        delete notifier_; // before the descriptor it watches goes
        close(fd_);
    }
}

void KernelTimer::armAt(Clock::time_point when, std::chrono::nanoseconds period)
{
    if (fallback_) {
        fallbackPeriod_ = std::chrono::ceil<std::chrono::milliseconds>(period);
        fallback_->setSingleShot(period.count() <= 0);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
        fallback_->start(std::max(wait, std::chrono::milliseconds(0)));
        return;
    }
    // Zero disarms a timerfd: a moment at or before the clock's origin rings at once.
    const auto since = std::max(when.time_since_epoch(), std::chrono::nanoseconds(1));
    itimerspec timing{};
    timing.it_value = toTimespec(since);
    timing.it_interval = toTimespec(std::max(period, std::chrono::nanoseconds(0)));
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &timing, nullptr);
    notifier_->setEnabled(true);
}

void KernelTimer::disarm()
{
    if (fallback_) {
        fallback_->stop();
        return;
    }
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
    notifier_->setEnabled(false);
}

void KernelTimer::expired()
{
    // Re-arming resets the count, so a wake-up may find nothing to read: then it was for
    // an arming that has been replaced.
    std::uint64_t periods = 0;
    if (read(fd_, &periods, sizeof periods) != sizeof periods)
        return;
    ring_();
}

void KernelTimer::fallbackExpired()
{
    if (!fallback_->isSingleShot() && fallback_->interval() != int(fallbackPeriod_.count()))
        fallback_->setInterval(fallbackPeriod_);
    ring_();
}

} // namespace platform
