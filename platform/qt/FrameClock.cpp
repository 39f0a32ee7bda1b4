#include "platform/qt/FrameClock.h"

#include "platform/qt/KernelTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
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
    if (!compositorPacesFrames()) {
        timer_ = new KernelTimer(
            [this] {
                if (running_)
                    tick_();
            },
            this);
    }
    view_->installEventFilter(this);
    if (view_->isVisible())
        start();
}

FrameClock::~FrameClock()
{
    stop();
}

void FrameClock::start()
{
    if (!timer_) {
        QWindow *window = view_->window()->windowHandle();
        if (!window)
            return;
        frames_ = WindowFrames::of(window);
        frames_->add(this);
        running_ = true;
        return;
    }
    const auto period = framePeriod(view_->screen());
    timer_->armAt(KernelTimer::Clock::now() + period, period);
    running_ = true;
}

void FrameClock::stop()
{
    running_ = false;
    if (frames_)
        frames_->remove(this);
    frames_ = nullptr;
    if (timer_)
        timer_->disarm();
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
