#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace platform {

// Tells when the session's answer to "does a panel show StatusNotifierItems?" may have
// changed: the StatusNotifierWatcher's name was taken, dropped or handed to another
// process (a panel that starts late or restarts), or a host registered with the watcher or
// left it. The bus sends these unasked: nothing is polled.
class StatusNotifierHostWatch final : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierHostWatch(QDBusConnection bus, QObject *parent = nullptr);

signals:
    void changed();

private slots:
    void hostsChanged();

private:
    QDBusServiceWatcher *owner_ = nullptr;
};

} // namespace platform
