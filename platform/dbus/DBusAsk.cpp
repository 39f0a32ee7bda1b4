#include "platform/dbus/DBusAsk.h"

#include <QDBusPendingCallWatcher>

namespace platform::dbus {

void ask(const QDBusConnection &bus, const QDBusMessage &method, QObject *context,
         std::function<void(std::optional<QVariant>)> answer, int timeoutMs)
{
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(method, timeoutMs), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [pending, answer = std::move(answer)] {
                         pending->deleteLater();
                         const QDBusMessage reply = pending->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage &&
                             !reply.arguments().isEmpty())
                             answer(reply.arguments().constFirst());
                         else
                             answer(std::nullopt);
                     });
}

} // namespace platform::dbus
