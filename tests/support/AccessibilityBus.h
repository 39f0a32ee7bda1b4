#pragma once

// The accessibility bus as a screen reader reaches it: started on demand through the
// session bus, with the screen-reader switch turned on so Qt's bridge starts talking.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>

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
