#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <map>

class QDBusArgument;

namespace platform::portal {

// One entry of the portal's shortcut lists, a(sa{sv}): an id and its properties.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ShortcutEntry &entry);
const QDBusArgument &operator>>(const QDBusArgument &argument, ShortcutEntry &entry);

// Makes the list type known to Qt's D-Bus marshalling; harmless to call again.
void registerShortcutListType();

// Shortcut id → the portal's `trigger_description`, for every entry of a list as it
// arrives in a reply, a signal or a results map ("" when an entry has none).
std::map<QString, QString> triggerDescriptions(const QVariant &list);

} // namespace platform::portal

Q_DECLARE_METATYPE(platform::portal::ShortcutEntry)
