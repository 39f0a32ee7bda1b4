#pragma once

// What a StatusNotifierWatcher publishes, read the way a panel reads it: the stand-in's
// or a real panel's.

#include "platform/dbus/BusNames.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

// One property of the watcher on `bus`: the stand-in's or a real panel's.
inline QVariant watcherProperty(const QDBusConnection &bus, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        platform::dbus::statusNotifier::watcherService, platform::dbus::statusNotifier::watcherPath,
        platform::dbus::bus::properties, QStringLiteral("Get"));
    get << platform::dbus::statusNotifier::watcherInterface << name;
    const QDBusMessage reply = bus.call(get);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// The items a watcher on `bus` lists, as "service/path".
inline QStringList registeredItems(const QDBusConnection &bus = QDBusConnection::sessionBus())
{
    return watcherProperty(bus, QStringLiteral("RegisteredStatusNotifierItems")).toStringList();
}

// Whether a panel has told the watcher on `bus` that it shows items.
inline bool watcherHostRegistered(const QDBusConnection &bus)
{
    return watcherProperty(bus, QStringLiteral("IsStatusNotifierHostRegistered")).toBool();
}
