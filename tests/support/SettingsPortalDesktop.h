#pragma once

// The real settings portal of a desktop on a private bus: xdg-desktop-portal with
// xdg-desktop-portal-gtk (GSettings kept in a key file of the test's own), and on KDE
// its KDE backend over a kdeglobals of the test's own; on xfce an xfconfd too. Their
// configuration lives in a temporary folder, which this process's XDG_CONFIG_HOME also
// points at while the object lives, so kdeglobals is read from there in here as well.

#include "support/HostProcess.h"
#include "support/PrivateBus.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

class SettingsPortalDesktop {
public:
    enum class Backends { gtk, kde, gtkAndKde };

    SettingsPortalDesktop();
    ~SettingsPortalDesktop();

    // Empty when the programs this desktop runs are installed, else what is missing.
    static QString missing(Backends backends, bool xfconf = false);

    // Starts the bus, the backends and the portal, for XDG_CURRENT_DESKTOP `desktop`.
    bool start(const QString &desktop, Backends backends, bool xfconf = false);
    QString failure() const { return failure_; }
    QDBusConnection bus() const { return bus_.connection(); }

    // Ends the portal as a crash would and waits until its name has left the bus; then
    // starts it again and waits until it has its name back.
    bool killPortal();
    bool startPortal();
    // The same for the GTK backend alone, the portal staying.
    bool killGtkBackend();
    bool startGtkBackend();

    // Sets a GSettings key (`value` in GVariant text: "false", "'Cantarell 11'"), as the
    // desktop's settings would. Before start() it is what the backend finds at its start.
    bool gsettings(const QString &schema, const QString &key, const QString &value);
    // Writes the user's kdeglobals; with `announce`, says so as Plasma's settings do
    // (KGlobalSettings' font change and KConfig's notification).
    bool writeKdeGlobals(const QByteArray &text, bool announce);
    // Sets xfconf's xsettings property `property` to a string.
    bool xfconf(const QString &property, const QString &value);

private:
    QProcessEnvironment environment() const;
    bool run(const QString &program, const QStringList &arguments);
    bool waitForName(const QString &name, bool present);
    bool fail(const QString &what);

    QTemporaryDir folder_;
    QString desktop_;
    QString failure_;
    QByteArray savedConfigHome_;
    QByteArray savedConfigDirs_;
    PrivateBus bus_;
    HostProcess xfconfd_;
    HostProcess gtk_;
    HostProcess kde_;
    std::unique_ptr<HostProcess> portal_;
};
