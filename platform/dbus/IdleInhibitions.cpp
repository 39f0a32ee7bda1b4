#include "platform/dbus/IdleInhibitions.h"

#include "platform/DesktopPortal.h"
#include "platform/dbus/DBusAsk.h"
#include "platform/dbus/ScreenSaverService.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform::dbus {

namespace {

// The portal's flag for "the session going idle".
constexpr uint idleFlag = 8;

} // namespace

void inhibitScreenSaver(const QDBusConnection &bus, const QString &path, const QString &appName,
                        const QString &reason, QObject *context, Granted granted)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        screenSaverService, path, screenSaverInterface, QStringLiteral("Inhibit"));
    inhibit << appName << reason;
    ask(bus, inhibit, context,
        [bus, path, granted = std::move(granted)](std::optional<QVariant> cookie) {
            if (!cookie || !cookie->canConvert<uint>()) {
                granted(std::nullopt);
                return;
            }
            granted([bus, path, cookie = cookie->toUInt()] {
                QDBusMessage unInhibit = QDBusMessage::createMethodCall(
                    screenSaverService, path, screenSaverInterface, QStringLiteral("UnInhibit"));
                unInhibit << cookie;
                QDBusConnection(bus).send(unInhibit);
            });
        });
}

void inhibitThroughPortal(const QDBusConnection &bus, const QString &reason, QObject *context,
                          Granted granted)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        desktopPortal::service, desktopPortal::path,
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    // No parent window: the breath's panel is not the one that asks.
    inhibit << QString() << idleFlag << QVariantMap{{QStringLiteral("reason"), reason}};
    ask(bus, inhibit, context, [bus, granted = std::move(granted)](std::optional<QVariant> handle) {
        const QString request = handle ? handle->value<QDBusObjectPath>().path() : QString();
        if (request.isEmpty()) {
            granted(std::nullopt);
            return;
        }
        granted([bus, request] {
            QDBusConnection(bus).send(QDBusMessage::createMethodCall(
                desktopPortal::service, request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Close")));
        });
    });
}

} // namespace platform::dbus
