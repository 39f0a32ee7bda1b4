#pragma once

// A private X desktop with a real StatusNotifierItem host: Xvfb, openbox and an
// xfce4-panel holding only its notification area (the systray plugin, which shows XEmbed
// icons and StatusNotifierItems and owns the watcher). The panel reads its layout from an
// xfconfd of its own, on a bus of its own, so nothing of the machine's desktop is used.

#include "support/HostProcess.h"
#include "support/PrivateBus.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>

class XfcePanelDesktop {
public:
    static constexpr int panelHeight = 32;

    // Whether the programs this desktop runs are installed.
    static bool installed();
    // Starts everything and waits until the panel is on screen with the watcher up; with
    // `withPanel` false, everything but the panel, for startPanel() to bring later.
    bool start(bool withPanel = true);
    // Starts the panel, again after killPanel(), and waits as start() does.
    bool startPanel();
    // Ends the panel as a crash would, and waits until its watcher has left the bus.
    bool killPanel();
    QString failure() const { return failure_; }

    const PrivateBus &bus() const { return bus_; }
    // `environment` moved onto this desktop: its display and its bus.
    QProcessEnvironment session(QProcessEnvironment environment) const;

    // The screen as it looks now.
    QImage grab() const;
    // The top of the work area the window manager gives windows: the panel's bottom edge.
    int workAreaTop() const;
    // A click of `button` (1 left, 2 middle, 3 right).
    void click(const QPoint &point, int button = 1) const;
    void movePointer(const QPoint &point) const;
    // Mapped windows titled exactly so, and where one of them is.
    QStringList visibleWindows(const QString &title) const;
    // Whether a window of class `windowClass` sits inside another window rather than on the
    // root: an icon the panel embeds the XEmbed way, or a window the manager framed.
    bool holdsWindowOfClass(const QString &windowClass) const;
    QRect geometry(const QString &window) const;

private:
    QString run(const QString &program, const QStringList &arguments) const;
    QProcessEnvironment environment() const;
    QProcessEnvironment panelEnvironment() const;
    bool writePanelLayout() const;
    bool fail(const QString &what);

    QTemporaryDir folder_;
    QString display_;
    QString failure_;
    PrivateBus bus_;
    HostProcess xvfb_;
    HostProcess windowManager_;
    HostProcess settings_;
    HostProcess panel_;
};
