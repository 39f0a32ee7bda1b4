#pragma once

// The stand-in StatusNotifierWatcher (tests/programs/stand_in_watcher.cpp) and the items
// registered with it, read the way a panel reads them.

#include "platform/dbus/BusNames.h"
#include "support/WatcherProperties.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>
#include <vector>

inline const QString itemInterface = platform::dbus::statusNotifier::itemInterface;

class StandInWatcher {
public:
    // `arguments`: those of tests/programs/stand_in_watcher.cpp.
    explicit StandInWatcher(const QStringList &arguments = {})
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/stand_in_watcher"), arguments);
    }
    ~StandInWatcher() { stop(); }
    bool ready()
    {
        // The line may be in already: events handled while waiting for something else
        // read it.
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        return process_.readLine().startsWith("ready");
    }
    QStringList items() const { return registeredItems(); }
    // A panel registers with a watcher started with --host-later.
    void registerHost()
    {
        process_.write("host\n");
        process_.waitForBytesWritten(5000);
    }
    // The watcher leaves the bus.
    void stop()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }

private:
    QProcess process_;
};

// One registered item, read as a panel reads it.
class Item {
public:
    // `item` as the watcher lists it: "service/path", or "service".
    explicit Item(const QString &item, const QDBusConnection &bus = QDBusConnection::sessionBus())
        : bus_(bus)
        , service_(item.section(u'/', 0, 0))
        // A watcher may list the service alone; the item is then at the usual path.
        , path_(item.contains(u'/') ? u'/' + item.section(u'/', 1)
                                    : platform::dbus::statusNotifier::itemPath)
    {
    }

    QVariant property(const QString &name) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service_, path_, platform::dbus::bus::properties, QStringLiteral("Get"));
        get << itemInterface << name;
        const QDBusMessage reply = bus_.call(get);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    struct Image {
        int width = 0;
        int height = 0;
        QByteArray argb; // 32-bit ARGB, network byte order
    };
    // The icon images the item offers (IconPixmap: a(iiay)).
    std::vector<Image> icon() const
    {
        std::vector<Image> images;
        const QDBusArgument argument =
            property(QStringLiteral("IconPixmap")).value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            Image image;
            argument.beginStructure();
            argument >> image.width >> image.height >> image.argb;
            argument.endStructure();
            images.push_back(image);
        }
        argument.endArray();
        return images;
    }
    // The tool tip's title (ToolTip: (sa(iiay)ss), icon name, images, title, text).
    QString toolTipTitle() const
    {
        const QDBusArgument argument = property(QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString iconName, title, text;
        argument.beginStructure();
        argument >> iconName;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            argument.beginStructure();
            argument >> width >> height >> pixels;
            argument.endStructure();
        }
        argument.endArray();
        argument >> title >> text;
        argument.endStructure();
        return title;
    }

    // A left click, at (x, y) on the screen as the panel gives it; (0, 0) when the panel
    // does not say where.
    bool activate(int x = 0, int y = 0) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service_, path_, itemInterface,
                                                           QStringLiteral("Activate"));
        call << x << y;
        return bus_.call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    QDBusConnection bus_;
    QString service_;
    QString path_;
};

// Whether some image is drawn on: any pixel not fully transparent, of the right size.
inline bool drawn(const std::vector<Item::Image> &images)
{
    for (const Item::Image &image : images) {
        if (image.width <= 0 || image.argb.size() != qsizetype(image.width) * image.height * 4)
            return false;
        for (qsizetype i = 0; i < image.argb.size(); i += 4)
            if (image.argb[i] != 0)
                return true;
    }
    return false;
}
