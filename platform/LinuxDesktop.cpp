#include "platform/LinuxDesktop.h"

#include "platform/BuildInfo.h"
#include "platform/DesktopFont.h"
#include "platform/DesktopLog.h"
#include "platform/DesktopPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLocale>

namespace platform {

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// GNOME's interface font, which its portal backend offers with the rest of its settings.
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString fontKey = QStringLiteral("font-name");

// Read (version 1) wraps the value in one more variant than ReadOne.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.typeId() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// The portal's color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
bool isDarkScheme(const QVariant &value)
{
    return unwrapped(value).toUInt() == 1;
}

void useFontOf(const QVariant &value)
{
    const QVariant description = unwrapped(value);
    if (description.typeId() == QMetaType::QString)
        useDesktopFontFamily(familyOfFontDescription(description.toString()));
}

} // namespace

LinuxDesktop::LinuxDesktop(QObject *parent)
    : Desktop(parent)
{
    // Once the event loop runs: listening to a named service makes Qt wait on the bus for
    // the name's owner, which the start must not (the tray item goes up first).
    QMetaObject::invokeMethod(this, &LinuxDesktop::listen, Qt::QueuedConnection);
}

void LinuxDesktop::listen()
{
    // The slot's argument types are looked up by name: QDBusVariant must be known by then,
    // or the connection is refused and no change of the scheme is ever heard.
    qRegisterMetaType<QDBusVariant>();
    // Listening before reading: a change that comes after the answer is heard.
    const bool listening = QDBusConnection::sessionBus().connect(
        desktopPortal::service, desktopPortal::path, settingsInterface,
        QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!listening)
        qCDebug(desktopLog) << "not listening for the portal's setting changes";
    read(appearanceGroup, colorSchemeKey,
         [this](const QVariant &value) { setDark(isDarkScheme(value)); });
    read(interfaceGroup, fontKey, useFontOf);
}

QStringList LinuxDesktop::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

bool LinuxDesktop::prefersDark() const
{
    return dark_;
}

std::optional<QString> LinuxDesktop::versionText() const
{
    const QString version = QString::fromUtf8(build::version);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

// Asked without waiting: a slow or broken portal must not hold up the launch. Until it
// answers the desktop counts as light with the platform theme's font, and the windows
// follow the answer when it comes. A portal started on demand may take seconds, hence
// D-Bus's default time-out. The portal sends its replies and signals in order, so
// whichever arrives last is current. A portal without the setting answers with an error,
// which leaves things as they are.
void LinuxDesktop::read(const QString &group, const QString &key,
                        std::function<void(const QVariant &)> use)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto call = QDBusMessage::createMethodCall(desktopPortal::service, desktopPortal::path,
                                               settingsInterface, QStringLiteral("Read"));
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [key, use = std::move(use)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                qCDebug(desktopLog) << "portal" << key << ":" << reply;
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    use(reply.arguments().constFirst());
            });
}

void LinuxDesktop::onSettingChanged(const QString &group, const QString &key,
                                    const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        setDark(isDarkScheme(value.variant()));
    else if (group == interfaceGroup && key == fontKey)
        useFontOf(value.variant());
}

void LinuxDesktop::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    emit appearanceChanged();
}

} // namespace platform
