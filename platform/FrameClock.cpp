#include "platform/FrameClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool compositorPacesFrames()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// One frame of the screen, 60 Hz when it does not say.
std::chrono::nanoseconds framePeriod(const QScreen *screen)
{
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::chrono::nanoseconds(std::lround(1e9 / rate));
}

} // namespace

// The frame pacing of one window on Wayland, shared by the clocks of the views in it:
// the window's update request is one event, and whoever took it alone would starve the
// others. It takes the request in place of the widget window, whose own handling would
// repaint the whole window each frame; each running clock ticks, what they marked is
// painted and handed to the compositor now (so the next request waits for that frame's
// callback), and the next frame is asked for while any clock still runs. A frame that
// painted nothing hands nothing over, and the window would be asked again at once: then
// the next request waits one frame period instead.
class WindowFrames final : public QObject {
    Q_OBJECT
public:
    static WindowFrames *of(QWindow *window)
    {
        if (auto *frames = window->findChild<WindowFrames *>(QString(), Qt::FindDirectChildrenOnly))
            return frames;
        return new WindowFrames(window);
    }

    void add(FrameClock *clock)
    {
        if (std::find(clocks_.begin(), clocks_.end(), clock) == clocks_.end())
            clocks_.push_back(clock);
        window_->requestUpdate();
    }
    void remove(FrameClock *clock) { std::erase(clocks_, clock); }
    void painted() { painted_ = true; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || clocks_.empty())
            return false;
        ticking_ = clocks_; // a tick may stop a clock
        for (FrameClock *clock : ticking_)
            if (std::find(clocks_.begin(), clocks_.end(), clock) != clocks_.end())
                clock->tick_();
        if (clocks_.empty())
            return true;
        painted_ = false;
        QCoreApplication::sendPostedEvents(clocks_.front()->view_->window(), QEvent::UpdateLater);
        if (painted_)
            window_->requestUpdate();
        else
            idle_.start();
        return true;
    }

private:
    explicit WindowFrames(QWindow *window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
        idle_.setSingleShot(true);
        idle_.setTimerType(Qt::PreciseTimer);
        idle_.setInterval(
            std::chrono::ceil<std::chrono::milliseconds>(framePeriod(window->screen())));
        connect(&idle_, &QTimer::timeout, window, &QWindow::requestUpdate);
    }

    QWindow *window_;
    QTimer idle_;
    bool painted_ = false;
    std::vector<FrameClock *> clocks_;
    std::vector<FrameClock *> ticking_; // kept, so a frame allocates nothing
};

FrameClock::FrameClock(QWidget *view, std::function<void()> tick)
    : QObject(view)
    , view_(view)
    , tick_(std::move(tick))
{
    if (!compositorPacesFrames())
        timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ >= 0) {
        notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
    } else if (!compositorPacesFrames()) {
        // No kernel timer to be had (the process is out of descriptors): frames still
        // come, a millisecond timer apart.
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, [this] {
            if (running_)
                tick_();
        });
    }
    view_->installEventFilter(this);
    if (view_->isVisible())
        start();
}

FrameClock::~FrameClock()
{
    stop();
    if (timer_ >= 0)
        close(timer_);
}

void FrameClock::start()
{
    if (fallback_) {
        fallback_->start(
            std::chrono::ceil<std::chrono::milliseconds>(framePeriod(view_->screen())));
        running_ = true;
        return;
    }
    if (timer_ < 0) {
        QWindow *window = view_->window()->windowHandle();
        if (!window || !compositorPacesFrames())
            return;
        frames_ = WindowFrames::of(window);
        frames_->add(this);
        running_ = true;
        return;
    }
    const long period = framePeriod(view_->screen()).count();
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
    running_ = false;
    if (frames_)
        frames_->remove(this);
    frames_ = nullptr;
    if (fallback_)
        fallback_->stop();
    if (timer_ < 0)
        return;
    const itimerspec off{};
    timerfd_settime(timer_, 0, &off, nullptr);
    notifier_->setEnabled(false);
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
        else if (event->type() == QEvent::Paint && frames_)
            frames_->painted();
    }
    return false;
}

} // namespace platform

#include "FrameClock.moc"
