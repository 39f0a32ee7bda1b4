#pragma once

#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QStringList>

namespace platform {

// Notifications through org.freedesktop.Notifications on the session bus. The server's
// signals are followed from the first show() on; before that nothing is asked of the bus.
class DBusNotifications final : public Notifications {
    Q_OBJECT
public:
    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    void show(const QString &appName, const QString &summary, const QString &body,
              const std::vector<Action> &actions) override;
    void withdraw() override;

private slots:
    void onActionInvoked(uint id, const QString &key);
    void onClosed(uint id, uint reason);

private:
    void follow();
    void notify(const QString &appName, const QString &summary, const QString &body,
                const std::vector<Action> &actions, bool withActions);

    QDBusConnection bus_;
    bool following_ = false;
    // The notification shown now; 0 when none.
    uint current_ = 0;
};

} // namespace platform
