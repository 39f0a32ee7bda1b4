#pragma once

// A private X desktop of two monitors side by side (one 2560x800 screen split in two
// 1280x800 monitors, as RandR reports a pair of monitors), a window manager, and a panel
// on each: along the bottom of the left monitor and the top of the right one, each a dock
// window of this desktop's own that reserves its strip with _NET_WM_STRUT_PARTIAL.

#include "support/HostProcess.h"

#include <QRect>
#include <QTemporaryDir>
#include <xcb/xcb.h>

class TwoMonitorDesktop {
public:
    enum class WindowManager { openbox, kwin, xfwm4 };
    static constexpr int panelHeight = 33;
    static constexpr QRect left{0, 0, 1280, 800};
    static constexpr QRect right{1280, 0, 1280, 800};

    static const char *name(WindowManager manager);
    // Whether this desktop can run here with `manager`.
    static bool installed(WindowManager manager);

    TwoMonitorDesktop() = default;
    TwoMonitorDesktop(const TwoMonitorDesktop &) = delete;
    TwoMonitorDesktop &operator=(const TwoMonitorDesktop &) = delete;
    ~TwoMonitorDesktop();

    bool start(WindowManager manager);
    QString failure() const { return failure_; }

    // `environment` moved onto this display.
    QProcessEnvironment session(QProcessEnvironment environment) const;
    // The monitors less their panels.
    static QRect leftFree() { return left.adjusted(0, 0, 0, -panelHeight); }
    static QRect rightFree() { return right.adjusted(0, panelHeight, 0, 0); }

    void movePointer(const QPoint &point) const;
    // Mapped windows titled exactly so.
    QStringList visibleWindows(const QString &title) const;
    // Where a window's contents are, and where its frame is (the contents with the
    // window manager's _NET_FRAME_EXTENTS around them).
    QRect geometry(const QString &window) const;
    QRect frame(const QString &window) const;
    QString run(const QString &program, const QStringList &arguments) const;

private:
    bool addPanel(const QRect &strip, bool top);

    QTemporaryDir folder_;
    QString display_;
    QString failure_;
    HostProcess xvfb_;
    HostProcess windowManager_;
    xcb_connection_t *panels_ = nullptr;
};
