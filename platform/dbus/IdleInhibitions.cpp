#include "platform/dbus/IdleInhibitions.h"

#include "platform/dbus/BusNames.h"
#include "platform/dbus/DBusAsk.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform::dbus {

namespace {

// Nothing waits for these answers, and an inhibition granted after the wait was given up
// could not be ended: a busy service is given time.
constexpr int inhibitMs = 5000;
// The portal's flag for "the session going idle".
constexpr uint idleFlag = 8;

QDBusMessage closeRequest(const QString &request)
{
    return QDBusMessage::createMethodCall(portal::service, request, portal::requestInterface,
                                          QStringLiteral("Close"));
}

} // namespace

void inhibitScreenSaver(const QDBusConnection &bus, const QString &path, const QString &appName,
                        const QString &reason, QObject *context, Granted granted)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        screenSaver::service, path, screenSaver::interface, QStringLiteral("Inhibit"));
    inhibit << appName << reason;
    ask(
        bus, inhibit, context,
        [bus, path, granted = std::move(granted)](std::optional<QVariant> cookie) {
            if (!cookie || !cookie->canConvert<uint>()) {
                granted(std::nullopt);
                return;
            }
            granted([bus, path, cookie = cookie->toUInt()] {
                QDBusMessage unInhibit = QDBusMessage::createMethodCall(
                    screenSaver::service, path, screenSaver::interface,
                    QStringLiteral("UnInhibit"));
                unInhibit << cookie;
                QDBusConnection(bus).send(unInhibit);
            });
        },
        inhibitMs);
}

void inhibitThroughPortal(const QDBusConnection &bus, const QString &reason, QObject *context,
                          Granted granted)
{
    // The request's path follows from the token (the portal's documented form), so one
    // that answers too late is closed all the same.
    static int made = 0;
    const QString token = QStringLiteral("nuvel_idle%1").arg(++made);
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString expected = portal::path + QStringLiteral("/request/") + sender + u'/' + token;

    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        portal::service, portal::path, portal::inhibitInterface, QStringLiteral("Inhibit"));
    // No parent window: the breath's panel is not the one that asks.
    inhibit << QString() << idleFlag
            << QVariantMap{{QStringLiteral("reason"), reason},
                           {QStringLiteral("handle_token"), token}};
    ask(
        bus, inhibit, context,
        [bus, expected, granted = std::move(granted)](std::optional<QVariant> handle) {
            const QString request = handle ? handle->value<QDBusObjectPath>().path() : QString();
            if (request.isEmpty()) {
                // No portal, or none in time: what a late one grants is closed (the portal
                // takes its caller's messages in order). Without one the bus says no.
                QDBusConnection(bus).send(closeRequest(expected));
                granted(std::nullopt);
                return;
            }
            granted([bus, request] { QDBusConnection(bus).send(closeRequest(request)); });
        },
        inhibitMs);
}

} // namespace platform::dbus
