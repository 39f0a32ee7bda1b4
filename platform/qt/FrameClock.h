#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

class KernelTimer;
class WindowFrames;

// Calls `tick` once per display frame while `view` is on screen, so the view can redraw
// with the frame's moment (MainQueue::steadyNow()). A hidden view costs nothing: the
// clock stops with the view's Hide event and starts again with its Show event.
// On X11, frames fall on a kernel timer at exactly the screen's period (16.67 ms at
// 60 Hz), not on a millisecond timer re-armed by each tick: no drift, no rounding of the
// rate, and nothing is allocated per frame. On Wayland the compositor says when it wants
// the next frame (its frame callbacks, through QWindow::requestUpdate): each tick is drawn
// and handed over at once, and a window the compositor is not showing gets no ticks.
class FrameClock final : public QObject {
    Q_OBJECT
public:
    FrameClock(QWidget *view, std::function<void()> tick);
    ~FrameClock() override;

    bool isRunning() const { return running_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class WindowFrames;

    void start();
    void stop();

    QWidget *view_;
    std::function<void()> tick_;
    KernelTimer *timer_ = nullptr;  // none when the compositor paces the frames
    QPointer<WindowFrames> frames_; // the window's pacing while running on Wayland
    bool running_ = false;
};

} // namespace platform
