#pragma once

// A real Wayland desktop with a tray: sway running headless (no screen, no input devices,
// software rendering) with waybar as its bar, whose tray module is the StatusNotifierItem
// host and owns the watcher, on a private D-Bus bus of its own. sway refuses to run as
// root, so when the tests run as root everything here runs as an unprivileged user.

#include "support/HostProcess.h"
#include "support/PrivateBus.h"
#include "support/SessionUser.h"

#include <QTemporaryDir>

class SwayDesktop {
public:
    // Whether the programs this desktop runs are installed.
    static bool installed();
    SwayDesktop();

    // A copy of `program` that the desktop's user can run: the build tree may be closed
    // to that user.
    QString provide(const QString &program);
    // Starts sway with `bindings` added to its configuration, and waits for waybar's tray.
    bool start(const QString &bindings);
    QString failure() const { return failure_; }

    const SessionUser &user() const { return user_; }
    const PrivateBus &bus() const { return bus_; }
    // Where programs of this desktop keep their settings.
    QString configHome() const;
    // `environment` moved into this session: its user's folders, its bus, its compositor.
    QProcessEnvironment session(QProcessEnvironment environment) const;
    // Types on the session's seat through a virtual keyboard (wtype's arguments).
    bool type(const QStringList &arguments) const;

private:
    bool write(const QString &path, const QByteArray &contents) const;
    QString log() const;

    SessionUser user_ = SessionUser::unprivileged();
    QTemporaryDir folder_;
    QString failure_;
    QString socket_;
    PrivateBus bus_;
    HostProcess sway_;
};
