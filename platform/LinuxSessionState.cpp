#include "platform/LinuxSessionState.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Presence.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

namespace {

// A reminder waits for these answers on the main loop: a service that does not answer
// soon is taken as absent.
constexpr int answerMs = 1000;

std::optional<bool> screenSaverActive(const QDBusConnection &bus)
{
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                QStringLiteral("org.freedesktop.ScreenSaver"),
                                                QStringLiteral("GetActive")),
                 QDBus::Block, answerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().toBool();
}

std::optional<bool> logindLockedHint(const QDBusConnection &bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
    const QDBusMessage reply = bus.call(get, QDBus::Block, answerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

LinuxSessionState::LinuxSessionState(QDBusConnection sessionBus)
    : sessionBus_(std::move(sessionBus))
{
}

bool LinuxSessionState::locked() const
{
    if (const auto active = screenSaverActive(sessionBus_))
        return *active;
    const QDBusConnection systemBus = QDBusConnection::systemBus();
    return systemBus.isConnected() && logindLockedHint(systemBus).value_or(false);
}

std::optional<double> LinuxSessionState::idleSeconds() const
{
    xcb_connection_t *connection = x11::connection();
    // Without an X connection the idle time is unknown, not zero.
    return connection ? x11::idleSeconds(connection) : std::nullopt;
}

bool LinuxSessionState::fullScreenActive() const
{
    xcb_connection_t *connection = x11::connection();
    return connection && x11::activeWindowFullScreen(connection);
}

} // namespace platform
