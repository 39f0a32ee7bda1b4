#pragma once

// A real KDE Plasma 5.27 session: plasmashell with its panel and system tray, kded's
// StatusNotifierWatcher and the activity manager, on a private D-Bus bus of its own with
// its own home and runtime folders. On X11 KWin manages a private Xvfb; on Wayland a copy of
// kwin_wayland runs headless (the packaged one carries a file capability a container may
// refuse; a copy has none) with XWayland, and the KDE desktop portal (xdg-desktop-portal
// with its KDE backend; kglobalaccel is KWin's own there) runs beside it. X windows are
// seen, clicked and grabbed through the X display; KWin's Wayland windows only through
// KWin.

#include "support/HostProcess.h"
#include "support/PrivateBus.h"

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class PlasmaDesktop {
public:
    enum class Kind { x11, wayland };
    static constexpr QSize screen{1280, 800};

    // Whether the programs of this kind of session are installed.
    static bool installed(Kind kind);
    explicit PlasmaDesktop(Kind kind);
    ~PlasmaDesktop();

    // Files written into the session's config folder before it starts (kdeglobals, ...).
    bool writeConfig(const QString &name, const QByteArray &contents);
    // Starts the session and waits for the tray's host (and on Wayland the portal).
    bool start();
    QString failure() const { return failure_; }

    const PrivateBus &bus() const { return bus_; }
    QString configHome() const;
    QString x11Display() const { return x11Display_; }
    // `environment` moved into this session: folders, bus, displays, KDE's session kind.
    QProcessEnvironment session(QProcessEnvironment environment) const;

    // plasmashell --replace: a new shell takes over from the running one.
    bool replaceShell();
    // xdg-desktop-portal ends, as in an update or a crash, and is started again.
    bool stopPortal();
    bool startPortal();

    // The screen: on X11 the X server's; on Wayland as KWin composes it (its screenshot
    // interface, which the session lets the tests use).
    QImage grab() const;
    // A left click: on X11 through the X server, on Wayland through KWin's fake input by
    // `fakeInput` (the tests' kwin_fake_input).
    bool click(const QPoint &point, const QString &fakeInput = {}) const;
    // A key press on the X server, in xdotool's words.
    bool key(const QString &keys) const;
    // The geometry of the visible X windows of the `nuvel` class titled `title`.
    std::vector<QRect> nuvelWindows(const QString &title) const;
    // Wayland: Linux key codes pressed through KWin's fake input by `program` (the tests'
    // kwin_fake_input), "125+21" for Super+Y; KWin itself sees them.
    bool press(const QString &program, const QString &codes) const;
    // The title of the X window that has the focus.
    QString activeTitle() const;
    // Runs `command` in the session and waits for it; its output.
    QString run(const QStringList &command) const;
    // The end of the session's programs' logs, for failure messages.
    QString log() const;

private:
    bool spawn(const QStringList &command, const QString &logName);
    QImage grabWayland() const;
    QString folder(const char *name) const;

    Kind kind_;
    QTemporaryDir folder_;
    QString failure_;
    QString x11Display_;
    QString waylandDisplay_;
    PrivateBus bus_;
    HostProcess display_;
    HostProcess portal_;
    std::vector<std::unique_ptr<HostProcess>> programs_;
};
