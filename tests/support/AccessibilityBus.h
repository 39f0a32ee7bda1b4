#pragma once

// The accessibility bus as a screen reader reaches it: started on demand through the
// session bus, with the screen-reader switch turned on so Qt's bridge starts talking.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QString>
#include <QTest>

// Connects `bus` to the accessibility bus under `connectionName`. Empty on success,
// else what failed.
inline QString connectAsScreenReader(QDBusConnection &bus, const QString &connectionName)
{
    const QString service = QStringLiteral("org.a11y.Bus");
    const QString path = QStringLiteral("/org/a11y/bus");
    QDBusConnection session = QDBusConnection::sessionBus();
    const QDBusMessage address = session.call(
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetAddress")));
    if (address.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("no accessibility bus: ") + address.errorMessage();
    QDBusMessage enable = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage enabled = session.call(enable);
    if (enabled.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("screen reader switch: ") + enabled.errorMessage();
    bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), connectionName);
    return bus.isConnected() ? QString()
                             : QStringLiteral("cannot connect to the accessibility bus");
}

// Sends `message` on `bus` and waits up to 5 s, serving events meanwhile (the answer may
// come from this process's own accessibility bridge). The first value of the answer,
// unwrapped from its variant; invalid on an error or no answer.
inline QVariant callAndWait(QDBusConnection &bus, const QDBusMessage &message)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(message));
    if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, 5000) || watcher.isError())
        return QVariant();
    QVariant value = watcher.reply().arguments().value(0);
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
