#pragma once

// The values of com.canonical.dbusmenu as they go over the bus, and the interface's ways of
// writing labels and keys.

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {

// The types of com.canonical.dbusmenu, as they go over the bus.
// One item and the items under it: (ia{sv}av), each child a variant holding the same.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};
// One item's properties: (ia{sv}).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
// Properties an item no longer has: (ias).
struct DBusMenuItemRemoved {
    int id = 0;
    QStringList names;
};
// One event of EventGroup: (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayout &layout);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayout &layout);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemRemoved &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemRemoved &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

// Registers the types above with Qt's D-Bus marshalling (once is enough; again is harmless).
void registerDBusMenuTypes();

// An action's key hint where it has no QKeySequence of its own: a string property of the
// action by this name, written as the desktop writes keys ("Super+Y", "Ctrl+Shift+F12").
inline constexpr const char *dbusMenuHintProperty = "shortcutHint";

// The label as com.canonical.dbusmenu writes it: Qt's "&" mnemonic becomes "_", a literal
// "_" is doubled, "&&" is one "&"; anything after a tab (the shortcut column) is left out.
QString dbusMenuLabel(const QString &actionText);
// A key hint ("Ctrl+Shift+F12") as the "shortcut" property's parts:
// [["Control", "Shift", "F12"]]. Empty without a hint.
QList<QStringList> dbusMenuShortcut(const QString &hint);

} // namespace platform

Q_DECLARE_METATYPE(platform::DBusMenuLayout)
Q_DECLARE_METATYPE(platform::DBusMenuItemProperties)
Q_DECLARE_METATYPE(platform::DBusMenuItemRemoved)
Q_DECLARE_METATYPE(platform::DBusMenuEvent)
