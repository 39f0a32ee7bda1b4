#include "platform/dbus/PortalEventSounds.h"

#include "platform/dbus/BusNames.h"
#include "platform/qt/DesktopLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace platform {

namespace {

using namespace dbus::portal;

} // namespace

PortalEventSounds::PortalEventSounds(QObject *parent)
    : QObject(parent)
{
    // Once the event loop runs, as the other portal settings: the start waits on no bus.
    QMetaObject::invokeMethod(this, &PortalEventSounds::listen, Qt::QueuedConnection);
}

void PortalEventSounds::listen()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    qRegisterMetaType<QDBusVariant>();
    // Listening before reading: a change after the answer is heard.
    bus.connect(service, path, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    auto call =
        QDBusMessage::createMethodCall(service, path, settingsInterface, QStringLiteral("Read"));
    call << gnomeSoundGroup << gnomeEventSoundsKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        qCDebug(desktopLog) << "portal" << gnomeEventSoundsKey << ":" << reply;
        // A portal without the setting answers with an error: the sounds stay allowed.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(reply.arguments().constFirst());
    });
}

void PortalEventSounds::onSettingChanged(const QString &group, const QString &key,
                                         const QDBusVariant &value)
{
    if (group == gnomeSoundGroup && key == gnomeEventSoundsKey)
        take(value.variant());
}

void PortalEventSounds::take(const QVariant &value)
{
    // Read wraps the value in one more variant than the signal does.
    QVariant inner = value;
    while (inner.typeId() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    if (inner.typeId() == QMetaType::Bool)
        on_ = inner.toBool();
}

} // namespace platform
