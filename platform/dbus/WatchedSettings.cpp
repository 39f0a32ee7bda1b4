#include "platform/dbus/WatchedSettings.h"

#include "platform/dbus/BusNames.h"
#include "platform/qt/DesktopLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <algorithm>

namespace platform {

namespace {

// The portal's Read wraps the value in one more variant than ReadOne; xfconf in none.
QVariant unwrapped(QVariant value)
{
    while (value.typeId() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

WatchedSettings::Service WatchedSettings::portal()
{
    using namespace dbus::portal;
    return {service,
            path,
            settingsInterface,
            QStringLiteral("Read"),
            QStringLiteral("SettingChanged"),
            {gnomeBackend, gtkBackend, kdeBackend}};
}

WatchedSettings::Service WatchedSettings::xfconf()
{
    using namespace dbus::xfconf;
    return {
        service, path, interface, QStringLiteral("GetProperty"), QStringLiteral("PropertyChanged"),
        {}};
}

WatchedSettings::WatchedSettings(const QDBusConnection &bus, Service service, QList<Key> keys,
                                 QObject *parent)
    : QObject(parent)
    , bus_(bus)
    , service_(std::move(service))
    , keys_(std::move(keys))
    , returns_(new QDBusServiceWatcher(service_.name, bus_,
                                       QDBusServiceWatcher::WatchForRegistration, this))
{
    // The slot's argument types are looked up by name: QDBusVariant must be known by then,
    // or the connection is refused and no change is ever heard.
    qRegisterMetaType<QDBusVariant>();
    for (const QString &name : service_.behind)
        returns_->addWatchedService(name);
    // Listening before reading: a change that comes after the answer is heard. Qt follows
    // the name to its new owner when the service comes back.
    if (!bus_.connect(service_.name, service_.path, service_.interface, service_.changedSignal,
                      this, SLOT(onChanged(QString, QString, QDBusVariant))))
        qCDebug(desktopLog) << "not listening for" << service_.name << "changes";
    connect(returns_, &QDBusServiceWatcher::serviceRegistered, this, [this](const QString &name) {
        qCDebug(desktopLog) << name << "is back: reading the settings again";
        readAll();
    });
    readAll();
}

void WatchedSettings::readAll()
{
    for (const Key &key : keys_)
        read(key);
}

// Asked without waiting: a slow or broken service must not hold up the launch. One
// started on demand may take seconds, hence D-Bus's default time-out.
void WatchedSettings::read(const Key &key)
{
    if (!bus_.isConnected())
        return;
    auto call = QDBusMessage::createMethodCall(service_.name, service_.path, service_.interface,
                                               service_.readMethod);
    call << key.group << key.key;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            qCDebug(desktopLog) << key.group << key.key << ":" << reply;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                emit valueChanged(key.group, key.key, unwrapped(reply.arguments().constFirst()));
        });
}

bool WatchedSettings::watches(const QString &group, const QString &key) const
{
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const Key &k) { return k.group == group && k.key == key; });
}

void WatchedSettings::onChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (watches(group, key))
        emit valueChanged(group, key, unwrapped(value.variant()));
}

} // namespace platform
