#include "platform/dbus/DBusNotifications.h"

#include "notificationsproxy.h"
#include "platform/BuildInfo.h"
#include "platform/dbus/BusNames.h"
#include "platform/qt/InstalledIcon.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace platform {

namespace {

using namespace dbus::notifications;

// NotificationClosed's reasons.
constexpr uint closedExpired = 1;
constexpr uint closedUndefined = 4;

// The "image-data" hint: raw pixels, (iiibiiay) width, height, bytes a row, alpha, bits a
// sample, samples a pixel, the bytes.
struct ImageData {
    QImage rgba;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ImageData &image)
{
    const QImage &rgba = image.rgba;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(rgba.constBits()),
                           qsizetype(rgba.sizeInBytes()));
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ImageData &)
{
    // Only ever sent.
    return argument;
}

} // namespace

} // namespace platform

Q_DECLARE_METATYPE(platform::ImageData)

namespace platform {

DBusNotifications::DBusNotifications(QDBusConnection bus, QObject *parent)
    : Notifications(parent)
    , bus_(std::move(bus))
{
    qDBusRegisterMetaType<ImageData>();
}

void DBusNotifications::follow()
{
    if (following_)
        return;
    following_ = true;
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint, QDBusMessage)));
    auto *owner =
        new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DBusNotifications::onOwnerChanged);
}

void DBusNotifications::show(const QString &appName, const QString &summary, const QString &body,
                             const std::vector<Action> &actions, const Options &options)
{
    follow();
    // The buttons go only to a server that says it shows them: elsewhere the caller
    // needs another way to offer what they do.
    // A message to the well-known name: a proxy made for it would ask the bus for the
    // name's owner, and wait for the answer.
    auto *watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(service, path, interface,
                                                      QStringLiteral("GetCapabilities"))),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, appName, summary, body, actions, options](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    emit failed();
                    return;
                }
                notify(appName, summary, body, actions, options,
                       reply.value().contains(QStringLiteral("actions")), reply.reply().service());
            });
}

void DBusNotifications::notify(const QString &appName, const QString &summary, const QString &body,
                               const std::vector<Action> &actions, const Options &options,
                               bool withActions, const QString &server)
{
    // Another server's ids are not ours to replace: one it gave may be another
    // application's notification.
    if (server != server_)
        forget();
    QStringList pairs;
    if (withActions) {
        for (const Action &action : actions)
            pairs << action.key << action.label;
    }
    // The desktop entry names the sender (GNOME lists its notifications under it, and the
    // user's per-application settings apply); the icon is the installed one, else the
    // caller's pixels.
    const QString appId = QString::fromUtf8(build::appId);
    const QString iconName = installedIconName(appId);
    constexpr uchar urgencyNormal = 1;
    QVariantMap hints{{QStringLiteral("desktop-entry"), appId},
                      {QStringLiteral("urgency"), QVariant::fromValue(urgencyNormal)}};
    if (iconName.isEmpty() && !options.icon.isNull()) {
        hints.insert(
            QStringLiteral("image-data"),
            QVariant::fromValue(ImageData{options.icon.convertToFormat(QImage::Format_RGBA8888)}));
    }
    auto *watcher =
        new QDBusPendingCallWatcher(serverAt(server).Notify(appName, current_, iconName, summary,
                                                            body, pairs, hints, options.timeoutMs),
                                    this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, withActions, server](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    emit failed();
                    return;
                }
                current_ = reply.value();
                server_ = server;
                emit shown(withActions);
            });
}

void DBusNotifications::withdraw()
{
    if (current_ == 0)
        return;
    OrgFreedesktopNotificationsInterface &server = serverAt(server_);
    const uint id = current_;
    forget();
    server.CloseNotification(id);
}

// To a unique name, a call reaches only that server even when another has taken the
// well-known name since; and a proxy for a unique name asks the bus nothing.
OrgFreedesktopNotificationsInterface &DBusNotifications::serverAt(const QString &server)
{
    if (!proxy_ || proxy_->service() != server) {
        delete proxy_;
        proxy_ = new OrgFreedesktopNotificationsInterface(server, path, bus_, this);
    }
    return *proxy_;
}

bool DBusNotifications::fromCurrentServer(uint id, const QDBusMessage &message) const
{
    // The server tells every client of every notification's actions; a server that lost
    // the name, or any other connection, may send the same id.
    return id != 0 && id == current_ && !server_.isEmpty() && message.service() == server_;
}

void DBusNotifications::forget()
{
    current_ = 0;
    server_.clear();
}

void DBusNotifications::onActionInvoked(uint id, const QString &key, const QDBusMessage &message)
{
    if (fromCurrentServer(id, message))
        emit actionInvoked(key);
}

void DBusNotifications::onClosed(uint id, uint reason, const QDBusMessage &message)
{
    if (!fromCurrentServer(id, message))
        return;
    forget();
    // Dismissed by the user is an answer; closed on request was ours.
    if (reason == closedExpired || reason == closedUndefined)
        emit dropped();
}

void DBusNotifications::onOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    if (newOwner == server_)
        return;
    const bool wasShown = current_ != 0;
    forget();
    if (wasShown)
        emit dropped();
}

} // namespace platform
