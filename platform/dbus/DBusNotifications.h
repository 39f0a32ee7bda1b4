#pragma once

#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QStringList>

class QDBusMessage;
class OrgFreedesktopNotificationsInterface;

namespace platform {

// Notifications through org.freedesktop.Notifications on the session bus. The server's
// signals are followed from the first show() on; before that nothing is asked of the bus.
// An id belongs to the server (the bus connection) that gave it: it is forgotten when the
// name passes to another server or that server closes it, and only that server's signals
// about it count. One that expires, or whose server leaves, is reported dropped().
class DBusNotifications final : public Notifications {
    Q_OBJECT
public:
    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    void show(const QString &appName, const QString &summary, const QString &body,
              const std::vector<Action> &actions, const Options &options = {}) override;
    void withdraw() override;

private slots:
    void onActionInvoked(uint id, const QString &key, const QDBusMessage &message);
    void onClosed(uint id, uint reason, const QDBusMessage &message);
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    void follow();
    void notify(const QString &appName, const QString &summary, const QString &body,
                const std::vector<Action> &actions, const Options &options, bool withActions,
                const QString &server);
    // Whether `message` comes from the server that gave the notification shown now.
    bool fromCurrentServer(uint id, const QDBusMessage &message) const;
    void forget();
    // The interface at `server`, a unique name.
    OrgFreedesktopNotificationsInterface &serverAt(const QString &server);

    QDBusConnection bus_;
    OrgFreedesktopNotificationsInterface *proxy_ = nullptr;
    bool following_ = false;
    // The notification shown now and the unique bus name of the server that gave its id;
    // 0 and empty when none.
    uint current_ = 0;
    QString server_;
};

} // namespace platform
