#pragma once

#include <QWidget>
#include <optional>

namespace platform {
class MainQueue;
class WindowStanding;
} // namespace platform

// The window that holds the tray item's content. Beside a tray it drops down from the
// item without a frame and goes away when Nuvel loses focus; on a desktop without a
// tray it is an ordinary small window.
class MenuWindow final : public QWidget {
    Q_OBJECT
public:
    // How long after going away on its own a click on the tray item leaves it hidden.
    static constexpr qint64 reopenGuardMs = 300;

    // The guard is reckoned on `clock`'s monotonic time.
    MenuWindow(QWidget *content, bool besideTray, const QString &title,
               const platform::MainQueue &clock);

    // Shows the window next to `anchor` (the tray item's rectangle, in screen
    // coordinates; empty when unknown), kept inside that screen's free area.
    void showNear(const QRect &anchor);
    // Shows it, or hides it when it is showing. A click on the tray item that just took
    // the focus away (and so hid the window) does not bring it straight back.
    void toggleNear(const QRect &anchor);
    // Whether it was made to drop down from a tray item, or as an ordinary window.
    bool besideTray() const { return besideTray_; }

protected:
    bool event(QEvent *event) override;
    // Beside a tray: a hairline border inside its edge, so that it stands apart from a
    // window of the same colour under it. The shadow is the compositor's, where one runs.
    void paintEvent(QPaintEvent *event) override;

private:
    bool besideTray_;
    // Whether the window without a tray has been given its first place.
    bool placed_ = false;
    // Beside a tray: its requests to the window manager (out of the task manager).
    platform::WindowStanding *standing_ = nullptr;
    const platform::MainQueue &clock_;
    // When it last went away on its own, on the clock's monotonic time.
    std::optional<double> autoHidden_;
};
