#pragma once

// The values of org.kde.StatusNotifierItem as they go over the bus.

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QString>

namespace platform {

// One image as the interface carries it, (iiay): ARGB32 in network byte order.
struct ItemImage {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using ItemImages = QList<ItemImage>;

// Icon name, images, title and text: (sa(iiay)ss).
struct ItemToolTip {
    QString iconName;
    ItemImages images;
    QString title;
    QString text;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ItemImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, ItemImage &image);
QDBusArgument &operator<<(QDBusArgument &argument, const ItemToolTip &tip);
const QDBusArgument &operator>>(const QDBusArgument &argument, ItemToolTip &tip);

// Registers the types above with Qt's D-Bus marshalling (once is enough; again is harmless).
void registerStatusNotifierTypes();

} // namespace platform

Q_DECLARE_METATYPE(platform::ItemImage)
Q_DECLARE_METATYPE(platform::ItemToolTip)
