#include "platform/DBusNotifications.h"

#include "platform/BuildInfo.h"
#include "platform/TrayItem.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

DBusNotifications::DBusNotifications(QDBusConnection bus, QObject *parent)
    : Notifications(parent)
    , bus_(std::move(bus))
{
}

void DBusNotifications::follow()
{
    // Connecting again on each show() would deliver every button press several times.
    if (following_)
        return;
    following_ = true;
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

void DBusNotifications::show(const QString &appName, const QString &summary, const QString &body,
                             const std::vector<Action> &actions)
{
    // Subscribing comes before the notification exists, so an early press or close is not missed.
    follow();
    // The buttons go only to a server that says it shows them: elsewhere the caller
    // needs another way to offer what they do.
    auto *watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, appName, summary, body, actions](QDBusPendingCallWatcher *done) {
                // The watcher is still emitting its signal here, so it can only be deleted later,
                // from the event loop.
                done->deleteLater();
                const QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    emit failed();
                    return;
                }
                notify(appName, summary, body, actions,
                       reply.value().contains(QStringLiteral("actions")));
            });
}

void DBusNotifications::notify(const QString &appName, const QString &summary, const QString &body,
                               const std::vector<Action> &actions, bool withActions)
{
    QStringList pairs;
    if (withActions) {
        for (const Action &action : actions)
            pairs << action.key << action.label;
    }
    QDBusMessage message = call(QStringLiteral("Notify"));
    // No timeout of our own: the server's default for a normal notification.
    // The desktop entry names the sender (GNOME lists its notifications under it, and the
    // user's per-application settings apply); the icon is the installed one, if any.
    const QString appId = QString::fromUtf8(build::appId);
    const QVariantMap hints{{QStringLiteral("desktop-entry"), appId}};
    message << appName << current_ << installedIconName(appId) << summary << body << pairs << hints
            << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, withActions](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    emit failed();
                    return;
                }
                current_ = reply.value();
                emit shown(withActions);
            });
}

void DBusNotifications::withdraw()
{
    if (current_ == 0)
        return;
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << current_;
    // Cleared at once, so a late press on the withdrawn notification no longer matches.
    current_ = 0;
    bus_.asyncCall(message);
}

void DBusNotifications::onActionInvoked(uint id, const QString &key)
{
    // The server tells every client of every notification's actions.
    if (id == 0 || id != current_)
        return;
    emit actionInvoked(key);
}

void DBusNotifications::onClosed(uint id, uint)
{
    // Closings of other notifications arrive here too and must not clear the id.
    if (id == current_)
        current_ = 0;
}

} // namespace platform
