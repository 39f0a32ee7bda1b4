#pragma once

// A D-Bus session bus of a test's own: nothing on it can be activated but what the test
// offers, so only what the test starts is there, and any user may connect (the test as
// root, the desktop's programs as an unprivileged user).

#include "support/HostProcess.h"
#include "support/SessionUser.h"

#include <QDBusConnection>
#include <QProcessEnvironment>

class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus();

    // Starts the bus with its socket and configuration in `folder`, run by `user`. The bus
    // starts the services of `serviceFolders` (D-Bus .service files) when they are called.
    bool start(const QString &folder, const SessionUser &user = {},
               const QStringList &serviceFolders = {});
    QString address() const { return address_; }
    // The test's own connection to this bus.
    QDBusConnection connection() const { return QDBusConnection(name_); }
    // The command line of the process that owns `service` on this bus ("" when none does).
    QString ownerCommand(const QString &service) const;

private:
    HostProcess daemon_;
    QString address_;
    QString name_;
};
