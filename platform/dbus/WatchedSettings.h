#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusServiceWatcher;

namespace platform {

// A few settings of a desktop service that answers them by group and key and announces
// their changes (the XDG desktop portal's Settings, xfconf). Each is read when this is
// made, without waiting, and again every time the service, or one of the services behind
// it, comes back on the bus (an update, a crash): what changed while it was away is
// caught up silently. Answers and
// announcements come out alike, in the order the service sent them, so the last is
// current. A setting the service does not have answers with an error and comes out not
// at all.
class WatchedSettings final : public QObject {
    Q_OBJECT
public:
    struct Service {
        QString name;
        QString path;
        QString interface;
        QString readMethod;    // (group, key) → v
        QString changedSignal; // (group, key, v)
        // The services behind it, whose return means its settings may have changed too
        // (the portal's backends).
        QStringList behind;
    };
    struct Key {
        QString group;
        QString key;
    };

    static Service portal();
    static Service xfconf();

    WatchedSettings(const QDBusConnection &bus, Service service, QList<Key> keys,
                    QObject *parent = nullptr);

signals:
    void valueChanged(const QString &group, const QString &key, const QVariant &value);

private slots:
    void onChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readAll();
    void read(const Key &key);
    bool watches(const QString &group, const QString &key) const;

    QDBusConnection bus_;
    const Service service_;
    const QList<Key> keys_;
    QDBusServiceWatcher *returns_;
};

} // namespace platform
