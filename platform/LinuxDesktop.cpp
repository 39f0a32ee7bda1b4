#include "platform/LinuxDesktop.h"

#include "platform/BuildInfo.h"
#include "platform/DesktopPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLocale>

namespace platform {

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr int portalTimeoutMs = 500;

// The portal's color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
bool isDarkScheme(QVariant value)
{
    // Read (version 1) wraps the value in one more variant than ReadOne.
    while (value.canConvert<QDBusVariant>() && value.typeId() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == 1;
}

} // namespace

LinuxDesktop::LinuxDesktop(QObject *parent)
    : Desktop(parent)
{
    readColorScheme();
    QDBusConnection::sessionBus().connect(desktopPortal::service, desktopPortal::path,
                                          settingsInterface, QStringLiteral("SettingChanged"), this,
                                          SLOT(onSettingChanged(QString, QString, QDBusVariant)));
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

void LinuxDesktop::readColorScheme()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto call = QDBusMessage::createMethodCall(desktopPortal::service, desktopPortal::path,
                                               settingsInterface, QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        dark_ = isDarkScheme(reply.arguments().constFirst());
}

void LinuxDesktop::onSettingChanged(const QString &group, const QString &key,
                                    const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    const bool dark = isDarkScheme(value.variant());
    if (dark == dark_)
        return;
    dark_ = dark;
    emit appearanceChanged();
}

} // namespace platform
