#pragma once

// A StatusNotifierItem's menu read the way a panel reads it: over com.canonical.dbusmenu,
// at the path its "Menu" property gives.

#include "platform/dbus/BusNames.h"
#include "platform/dbus/DBusMenuTypes.h"
#include "support/StandInWatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

class ItemMenu {
public:
    // `item` as the watcher lists it: "service/path", or "service".
    ItemMenu(const QString &item, const QDBusConnection &bus)
        : bus_(bus)
        , service_(item.section(u'/', 0, 0))
        , path_(Item(item, bus).property(QStringLiteral("Menu")).value<QDBusObjectPath>().path())
    {
        platform::registerDBusMenuTypes();
    }

    const QString &path() const { return path_; }
    // The top level of the menu, all properties; empty when the item gives none.
    platform::DBusMenuLayout layout() const
    {
        auto call = QDBusMessage::createMethodCall(service_, path_,
                                                   platform::dbus::statusNotifier::menuInterface,
                                                   QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
        return qdbus_cast<platform::DBusMenuLayout>(reply.arguments().value(1));
    }
    // The items' labels, "---" for a separator.
    QStringList labels() const
    {
        QStringList labels;
        for (const platform::DBusMenuLayout &child : layout().children)
            labels << (child.properties.value(QStringLiteral("type")).toString() == u"separator"
                           ? QStringLiteral("---")
                           : child.properties.value(QStringLiteral("label")).toString());
        return labels;
    }
    // The first item's key hint.
    QList<QStringList> firstShortcut() const
    {
        const auto children = layout().children;
        return children.isEmpty()
                   ? QList<QStringList>()
                   : qdbus_cast<QList<QStringList>>(
                         children.front().properties.value(QStringLiteral("shortcut")));
    }

private:
    QDBusConnection bus_;
    QString service_;
    QString path_;
};
