#pragma once

// A real GNOME Shell session: Debian's gnome-shell running headless as a Wayland
// compositor on one virtual monitor, with XWayland, on private session and system buses of
// its own (the shell needs both; nothing is activated on either). Its settings come from a
// key file in the session's own folder, so the AppIndicator extension is on or off as the
// test asks. Input goes through mutter's remote-desktop interface, which gives a real
// pointer and keyboard; the screen is read with gnome-screenshot and X windows with the X
// tools over XWayland.

#include "support/HostProcess.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

class GnomeShellDesktop {
public:
    static constexpr QSize screen{1280, 800};
    // The id Debian gives the AppIndicator extension.
    static constexpr const char *indicatorExtension = "ubuntu-appindicators@ubuntu.com";

    // Whether gnome-shell and the programs the tests use with it are installed; with
    // `indicators`, the AppIndicator extension too.
    static bool installed(bool indicators);
    GnomeShellDesktop();
    ~GnomeShellDesktop();

    // Starts the shell, with the AppIndicator extension on or off, and waits for its top
    // bar and XWayland (and with the extension, its StatusNotifierWatcher).
    bool start(bool indicators);
    QString failure() const { return failure_; }

    const PrivateBus &bus() const { return sessionBus_; }
    // `environment` moved into this session: its folders, buses, Wayland display and
    // XWayland display, and the session kind a GNOME login gives.
    QProcessEnvironment session(QProcessEnvironment environment) const;

    // The screen as the shell composes it.
    QImage grab() const;
    // A left click (`count` of them in a row: 2 for a double click) through the
    // remote-desktop pointer. The first use starts the remote-desktop session, which adds
    // its indicator to the top bar.
    bool click(const QPoint &point, int count = 1);
    // A left click at `point` reached straight from where the last click left the pointer,
    // not by way of the screen's corner: for a click inside an open menu, which going over
    // the top bar would close.
    bool clickFromLast(const QPoint &point);
    bool startInput();

    // The X tools' view of XWayland.
    QStringList visibleWindows(const QString &title) const;
    QRect geometry(const QString &window) const;
    QString activeWindow() const;
    // The bottom of the top bar: the top of the work area XWayland's windows get.
    int topBarBottom() const;

private:
    bool call(const QString &method, const QVariantList &arguments);
    QString log() const;

    QTemporaryDir folder_;
    QString failure_;
    QString x11Display_;
    QString xauthority_;
    QString waylandDisplay_;
    PrivateBus sessionBus_;
    PrivateBus systemBus_;
    HostProcess shell_;
    QString inputSession_;
    QPoint pointer_;
};
