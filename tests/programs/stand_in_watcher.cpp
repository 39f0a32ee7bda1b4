// A stand-in StatusNotifierWatcher for the tray tests, written from the published
// StatusNotifierItem description: it owns org.kde.StatusNotifierWatcher on the session
// bus with a host registered (as KDE's panel or GNOME's AppIndicator extension would),
// keeps the items that register until their owners leave the bus, prints "ready" and
// serves until stdin closes.
//   --host-later   no host at first: one registers when a line "host" comes on stdin
//   --replace      takes the name over from a watcher that lets it go (each lets it)
#include "platform/dbus/BusNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace {

class StandInWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    StandInWatcher(const QDBusConnection &bus, bool hosted)
        : owners_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration)
        , hosted_(hosted)
    {
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this,
                &StandInWatcher::ownerLeft);
    }

    QStringList items() const { return items_; }
    bool hostRegistered() const { return hosted_; }
    void registerHost()
    {
        hosted_ = true;
        emit StatusNotifierHostRegistered();
    }
    int protocolVersion() const { return 0; }

public slots:
    // An item names its service, or only its object path on the caller's connection.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &serviceOrPath,
                                                 const QDBusMessage &message)
    {
        const bool pathOnly = serviceOrPath.startsWith(u'/');
        const QString service = pathOnly ? message.service() : serviceOrPath;
        const QString item =
            service + (pathOnly ? serviceOrPath : platform::dbus::statusNotifier::itemPath);
        if (items_.contains(item))
            return;
        items_ << item;
        owners_.addWatchedService(service);
        emit StatusNotifierItemRegistered(item);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString &item);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString &item);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();

private:
    void ownerLeft(const QString &service)
    {
        owners_.removeWatchedService(service);
        // Loops over a copy, because items_ shrinks inside the loop.
        for (const QString &item : QStringList(items_)) {
            // The slash keeps ":1.1" from also matching ":1.12/StatusNotifierItem".
            if (item.startsWith(service + u'/')) {
                items_.removeAll(item);
                emit StatusNotifierItemUnregistered(item);
            }
        }
    }

    QDBusServiceWatcher owners_;
    QStringList items_;
    bool hosted_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QDBusConnection bus = QDBusConnection::sessionBus();
    StandInWatcher watcher(bus, !arguments.contains(QStringLiteral("--host-later")));
    const auto own = [&] {
        return bus.interface()
                   ->registerService(platform::dbus::statusNotifier::watcherService,
                                     arguments.contains(QStringLiteral("--replace"))
                                         ? QDBusConnectionInterface::ReplaceExistingService
                                         : QDBusConnectionInterface::DontQueueService,
                                     QDBusConnectionInterface::AllowReplacement)
                   .value() == QDBusConnectionInterface::ServiceRegistered;
    };
    if (!bus.registerObject(platform::dbus::statusNotifier::watcherPath, &watcher,
                            QDBusConnection::ExportScriptableContents |
                                QDBusConnection::ExportAllProperties) ||
        !own()) {
        std::fprintf(stderr, "stand_in_watcher: cannot own the watcher's name\n");
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0)
            QCoreApplication::quit();
        else if (QByteArray(buffer, int(length)).contains("host"))
            watcher.registerHost();
    });
    // Replaced, it serves no more.
    QObject::connect(bus.interface(), &QDBusConnectionInterface::serviceUnregistered, &app,
                     [](const QString &name) {
                         if (name == u"org.kde.StatusNotifierWatcher")
                             QCoreApplication::quit();
                     });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "stand_in_watcher.moc"
