#include "support/SettingsPortalDesktop.h"

#include "platform/dbus/BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const QString portalProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString gtkProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk");
const QString kdeProgram =
    QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde");
const QString xfconfProgram = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");
const QString portalName = platform::dbus::portal::service;
const QString gtkName = platform::dbus::portal::gtkBackend;
const QString kdeName = platform::dbus::portal::kdeBackend;
const QString xfconfName = platform::dbus::xfconf::service;

bool usesGtk(SettingsPortalDesktop::Backends backends)
{
    return backends != SettingsPortalDesktop::Backends::kde;
}

bool usesKde(SettingsPortalDesktop::Backends backends)
{
    return backends != SettingsPortalDesktop::Backends::gtk;
}

} // namespace

SettingsPortalDesktop::SettingsPortalDesktop()
    : savedConfigHome_(qgetenv("XDG_CONFIG_HOME"))
    , savedConfigDirs_(qgetenv("XDG_CONFIG_DIRS"))
{
    qputenv("XDG_CONFIG_HOME", QDir(folder_.path()).filePath(QStringLiteral("config")).toUtf8());
    // The machine's own kdeglobals and GSettings defaults stay out of it.
    qputenv("XDG_CONFIG_DIRS", QDir(folder_.path()).filePath(QStringLiteral("xdg")).toUtf8());
    for (const char *sub : {"config", "xdg", "data", "cache", "runtime"})
        QDir().mkpath(QDir(folder_.path()).filePath(QString::fromLatin1(sub)));
    QFile::setPermissions(QDir(folder_.path()).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

SettingsPortalDesktop::~SettingsPortalDesktop()
{
    portal_.reset();
    kde_.stop();
    gtk_.stop();
    xfconfd_.stop();
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", savedConfigHome_);
    restore("XDG_CONFIG_DIRS", savedConfigDirs_);
}

QString SettingsPortalDesktop::missing(Backends backends, bool xfconf)
{
    QStringList programs{portalProgram};
    if (usesGtk(backends))
        programs << gtkProgram << QStringLiteral("/usr/bin/gsettings");
    if (usesKde(backends))
        programs << kdeProgram;
    if (xfconf)
        programs << xfconfProgram << QStringLiteral("/usr/bin/xfconf-query");
    for (const QString &program : programs)
        if (!QFile::exists(program))
            return program + QStringLiteral(" is not installed");
    return {};
}

QProcessEnvironment SettingsPortalDesktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir folder(folder_.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop_);
    // GSettings in a plain key file under XDG_CONFIG_HOME: no dconf service is needed,
    // and the backend hears the file change.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    // The KDE backend draws nothing for Settings; GTK's needs the test's X display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("KDE_SESSION_VERSION"));
    return env;
}

bool SettingsPortalDesktop::fail(const QString &what)
{
    failure_ = what + QStringLiteral(" (logs in ") + folder_.path() + QStringLiteral(")");
    folder_.setAutoRemove(false);
    return false;
}

bool SettingsPortalDesktop::waitForName(const QString &name, bool present)
{
    return QTest::qWaitFor(
        [&] { return bus_.connection().interface()->isServiceRegistered(name) == present; }, 20000);
}

bool SettingsPortalDesktop::start(const QString &desktop, Backends backends, bool xfconf)
{
    desktop_ = desktop;
    if (!folder_.isValid() || !bus_.start(folder_.path()))
        return fail(QStringLiteral("the private bus did not start"));
    const QString log = QDir(folder_.path()).filePath(QStringLiteral("desktop.log"));
    // Started in order, each once the one before has its name: the bus activates nothing.
    if (xfconf &&
        (!xfconfd_.start({xfconfProgram}, environment(), log) || !waitForName(xfconfName, true)))
        return fail(QStringLiteral("xfconfd did not start"));
    if (usesKde(backends) &&
        (!kde_.start({kdeProgram}, environment(), log) || !waitForName(kdeName, true)))
        return fail(QStringLiteral("the KDE backend did not start"));
    if (usesGtk(backends) && !startGtkBackend())
        return false;
    return startPortal();
}

bool SettingsPortalDesktop::startGtkBackend()
{
    if (!gtk_.start({gtkProgram}, environment(),
                    QDir(folder_.path()).filePath(QStringLiteral("desktop.log"))) ||
        !waitForName(gtkName, true))
        return fail(QStringLiteral("the GTK backend did not start"));
    return true;
}

bool SettingsPortalDesktop::killGtkBackend()
{
    gtk_.kill();
    return waitForName(gtkName, false);
}

bool SettingsPortalDesktop::startPortal()
{
    portal_ = std::make_unique<HostProcess>();
    if (!portal_->start({portalProgram, QStringLiteral("--replace")}, environment(),
                        QDir(folder_.path()).filePath(QStringLiteral("portal.log"))) ||
        !waitForName(portalName, true))
        return fail(QStringLiteral("xdg-desktop-portal did not start"));
    return true;
}

bool SettingsPortalDesktop::killPortal()
{
    if (!portal_)
        return false;
    portal_->kill();
    portal_.reset();
    return waitForName(portalName, false);
}

bool SettingsPortalDesktop::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setStandardErrorFile(QDir(folder_.path()).filePath(QStringLiteral("tools.log")),
                                 QIODevice::Append);
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool SettingsPortalDesktop::gsettings(const QString &schema, const QString &key,
                                      const QString &value)
{
    return run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
}

bool SettingsPortalDesktop::writeKdeGlobals(const QByteArray &text, bool announce)
{
    QFile file(QDir(folder_.path()).filePath(QStringLiteral("config/kdeglobals")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    if (!announce)
        return true;
    // KGlobalSettings::FontChanged, as System Settings sends it; the KDE backend then
    // reads the file again and passes the font on.
    auto fontChanged = QDBusMessage::createSignal(QStringLiteral("/KGlobalSettings"),
                                                  QStringLiteral("org.kde.KGlobalSettings"),
                                                  QStringLiteral("notifyChange"));
    fontChanged << 1 << 0;
    // KConfig's own notice of the groups and keys written with its Notify flag.
    auto configChanged = QDBusMessage::createSignal(platform::dbus::kconfig::kdeGlobalsPath,
                                                    platform::dbus::kconfig::notifyInterface,
                                                    QStringLiteral("ConfigChanged"));
    using Changed = QMap<QString, QList<QByteArray>>;
    qDBusRegisterMetaType<QList<QByteArray>>();
    qDBusRegisterMetaType<Changed>();
    const Changed changed{{QStringLiteral("General"), {QByteArrayLiteral("font")}},
                          {QStringLiteral("KDE"), {QByteArrayLiteral("AnimationDurationFactor")}}};
    configChanged << QVariant::fromValue(changed);
    return bus().send(fontChanged) && bus().send(configChanged);
}

bool SettingsPortalDesktop::xfconf(const QString &property, const QString &value)
{
    return run(QStringLiteral("xfconf-query"),
               {QStringLiteral("-c"), QStringLiteral("xsettings"), QStringLiteral("-p"), property,
                QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"),
                QStringLiteral("-s"), value});
}
