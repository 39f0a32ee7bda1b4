#pragma once

#include <QObject>

class QWidget;

namespace platform {

// What one of Nuvel's floating windows asks of the window manager, kept while the window
// lives: out of the task manager and the pager; for the breath's panel also above other
// windows, on every workspace, and moving and closing only. Asked again whenever another
// window manager takes over (or the one there restarts), and on reassert(), which each
// presentation calls. Does nothing where Qt does not draw on X (XWayland included, it
// does there).
class WindowStanding final : public QObject {
    Q_OBJECT
public:
    enum class Kind { panel, trayWindow };

    // Made as the window's child, once its native window exists (after winId()).
    WindowStanding(QWidget *window, Kind kind);
    ~WindowStanding() override;

    // Asks for all of it again: before the window is shown, as properties the window
    // manager reads when it maps it; once shown, as requests.
    void reassert();

private:
    QWidget *window_;
    Kind kind_;
    // Whether a new window manager has yet to take the window in.
    bool awaitingNewManager_ = false;
    QObject *watch_ = nullptr;
};

} // namespace platform
