#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>

namespace {

// A session bus with only the service folders given (%2): no standard ones.
constexpr const char *configuration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
%2  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::~PrivateBus()
{
    if (!name_.isEmpty())
        QDBusConnection::disconnectFromBus(name_);
}

bool PrivateBus::start(const QString &folder, const SessionUser &user,
                       const QStringList &serviceFolders)
{
    QString serviceDirs;
    for (const QString &services : serviceFolders)
        serviceDirs += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(services);
    const QString config = QDir(folder).filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QString::fromLatin1(configuration)
                   .arg(QDir(folder).filePath(QStringLiteral("bus")), serviceDirs)
                   .toUtf8());
    file.close();
    user.own(config);
    if (!daemon_.start(user.command({QStringLiteral("dbus-daemon"), QStringLiteral("--nofork"),
                                     QStringLiteral("--config-file=") + config,
                                     QStringLiteral("--print-address=1")}),
                       QProcessEnvironment::systemEnvironment(),
                       QDir(folder).filePath(QStringLiteral("bus.log")), false))
        return false;
    address_ = daemon_.firstLine();
    if (address_.isEmpty())
        return false;
    name_ = QStringLiteral("private-bus ") + address_;
    return QDBusConnection::connectToBus(address_, name_).isConnected();
}

QString PrivateBus::ownerCommand(const QString &service) const
{
    const QDBusReply<uint> pid = connection().interface()->servicePid(service);
    if (!pid.isValid())
        return {};
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid.value()));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends each argument with a null byte, so "a\0b\0" becomes "a b" once trimmed.
    return QString::fromUtf8(cmdline.readAll().replace('\0', ' ')).trimmed();
}
