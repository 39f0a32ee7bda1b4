#pragma once

#include <QObject>
#include <functional>

class QTimer;
class QWidget;

namespace platform {

// Calls `tick` once per display frame while `view` is on screen, so the view can redraw
// with the frame's moment (platform::mainQueue().now()). A hidden view costs nothing: the
// clock stops with the view's Hide event and starts again with its Show event.
class FrameClock final : public QObject {
    Q_OBJECT
public:
    FrameClock(QWidget *view, std::function<void()> tick);

    bool isRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();

    QWidget *view_;
    QTimer *timer_;
    std::function<void()> tick_;
};

} // namespace platform
