/*
 * Converts the portal's shortcut lists between D-Bus and Qt types, and reduces a received list to
 * a map from id to trigger text. The stream operators must read and write the fields in the same
 * order, id then properties.
 */
#include "platform/wayland/PortalShortcutList.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace platform::portal {

QDBusArgument &operator<<(QDBusArgument &argument, const ShortcutEntry &entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ShortcutEntry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

void registerShortcutListType()
{
    // The entry goes first, because the list's D-Bus signature is built from that of its element.
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
}

std::map<QString, QString> triggerDescriptions(const QVariant &list)
{
    QList<ShortcutEntry> entries;
    // A list still in its wire form is checked and demarshalled here; one already converted is
    // copied out below. Any other variant leaves the entries empty.
    if (list.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = list.value<QDBusArgument>();
        // Anything but a(sa{sv}) is a portal fault: read it as an empty list.
        if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
            return {};
        argument >> entries;
    } else if (list.canConvert<QList<ShortcutEntry>>()) {
        entries = list.value<QList<ShortcutEntry>>();
    }
    std::map<QString, QString> descriptions;
    // When an id occurs twice, the later entry wins.
    for (const ShortcutEntry &entry : entries)
        descriptions[entry.id] =
            entry.properties.value(QStringLiteral("trigger_description")).toString();
    return descriptions;
}

} // namespace platform::portal
