#include "platform/FrameClock.h"

#include <QEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

FrameClock::FrameClock(QWidget *view, std::function<void()> tick)
    : QObject(view)
    , view_(view)
    , tick_(std::move(tick))
    , timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (timer_ >= 0) {
        notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
    }
    view_->installEventFilter(this);
    if (view_->isVisible())
        start();
}

FrameClock::~FrameClock()
{
    if (timer_ >= 0)
        close(timer_);
}

void FrameClock::start()
{
    if (timer_ < 0)
        return;
    const QScreen *screen = view_->screen();
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    const auto period = static_cast<long>(std::lround(1e9 / rate));
    itimerspec timing{};
    timing.it_interval.tv_sec = period / 1'000'000'000;
    timing.it_interval.tv_nsec = period % 1'000'000'000;
    timing.it_value = timing.it_interval;
    timerfd_settime(timer_, 0, &timing, nullptr);
    notifier_->setEnabled(true);
    running_ = true;
}

void FrameClock::stop()
{
    if (timer_ < 0)
        return;
    const itimerspec off{};
    timerfd_settime(timer_, 0, &off, nullptr);
    notifier_->setEnabled(false);
    running_ = false;
}

void FrameClock::expired()
{
    // However many periods passed (a busy main thread), one frame is drawn now.
    std::uint64_t periods = 0;
    if (read(timer_, &periods, sizeof periods) != sizeof periods || !running_)
        return;
    tick_();
}

bool FrameClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_) {
        if (event->type() == QEvent::Show)
            start();
        else if (event->type() == QEvent::Hide)
            stop();
    }
    return false;
}

} // namespace platform
