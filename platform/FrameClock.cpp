#include "platform/FrameClock.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace platform {

FrameClock::FrameClock(QWidget *view, std::function<void()> tick)
    : QObject(view)
    , view_(view)
    , timer_(new QTimer(this))
    , tick_(std::move(tick))
{
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { tick_(); });
    view_->installEventFilter(this);
    if (view_->isVisible())
        start();
}

bool FrameClock::isRunning() const
{
    return timer_->isActive();
}

void FrameClock::start()
{
    const QScreen *screen = view_->screen();
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    timer_->start(std::max(1, int(std::lround(1000.0 / rate))));
}

bool FrameClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_) {
        if (event->type() == QEvent::Show)
            start();
        else if (event->type() == QEvent::Hide)
            timer_->stop();
    }
    return false;
}

} // namespace platform
