#include "platform/dbus/StatusNotifierHostWatch.h"

#include "platform/dbus/BusNames.h"

#include <QDBusServiceWatcher>

namespace platform {

using namespace dbus::statusNotifier;

StatusNotifierHostWatch::StatusNotifierHostWatch(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    owner_ = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange,
                                     this);
    connect(owner_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &StatusNotifierHostWatch::changed);
    // A watcher may come before any panel has said it shows items. KDE's also says when
    // a host leaves (its panel ends while the watcher stays).
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal),
                    this, SLOT(hostsChanged()));
}

void StatusNotifierHostWatch::hostsChanged()
{
    emit changed();
}

} // namespace platform
