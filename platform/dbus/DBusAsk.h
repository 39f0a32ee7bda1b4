#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <functional>
#include <optional>

namespace platform::dbus {

// A service that does not answer within this is taken as absent.
constexpr int answerMs = 1000;

// Calls `method` without waiting and hands `answer` the reply's first value, or nothing
// when there was no reply (no service, an error, no answer within `timeoutMs`). Nothing is
// answered once `context` is gone.
void ask(const QDBusConnection &bus, const QDBusMessage &method, QObject *context,
         std::function<void(std::optional<QVariant>)> answer, int timeoutMs = answerMs);

} // namespace platform::dbus
