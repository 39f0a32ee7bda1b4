#include "platform/linux/LinuxSessionState.h"

#include "platform/dbus/BusNames.h"
#include "platform/dbus/DBusAsk.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Presence.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

using dbus::ask;

LinuxSessionState::LinuxSessionState(QDBusConnection sessionBus)
    : sessionBus_(std::move(sessionBus))
{
}

void LinuxSessionState::askLocked(QObject *context, std::function<void(bool)> answer) const
{
    const auto getActive =
        QDBusMessage::createMethodCall(dbus::screenSaver::service, dbus::screenSaver::path,
                                       dbus::screenSaver::interface, QStringLiteral("GetActive"));
    ask(sessionBus_, getActive, context,
        [context, answer = std::move(answer)](std::optional<QVariant> active) {
            if (active) {
                answer(active->toBool());
                return;
            }
            // No screen saver on the session bus: logind's hint for this session.
            const QDBusConnection systemBus = QDBusConnection::systemBus();
            if (!systemBus.isConnected()) {
                answer(false);
                return;
            }
            QDBusMessage get =
                QDBusMessage::createMethodCall(dbus::login1::service, dbus::login1::ownSessionPath,
                                               dbus::bus::properties, QStringLiteral("Get"));
            get << dbus::login1::sessionInterface << dbus::login1::lockedHint;
            ask(systemBus, get, context, [answer](std::optional<QVariant> hint) {
                answer(hint && hint->value<QDBusVariant>().variant().toBool());
            });
        });
}

std::optional<double> LinuxSessionState::idleSeconds() const
{
    xcb_connection_t *connection = x11::connection();
    return connection ? x11::idleSeconds(connection) : std::nullopt;
}

bool LinuxSessionState::fullScreenActive() const
{
    xcb_connection_t *connection = x11::connection();
    return connection && x11::activeWindowFullScreen(connection);
}

} // namespace platform
