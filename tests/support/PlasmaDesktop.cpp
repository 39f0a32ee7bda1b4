#include "support/PlasmaDesktop.h"

#include "support/Eventually.h"
#include "support/WatcherProperties.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString libexec = QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/");
const QString activityManager = libexec + QStringLiteral("kactivitymanagerd");
const QString portalBackend = libexec + QStringLiteral("xdg-desktop-portal-kde");
const QString portal = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");

bool registered(const QDBusConnection &bus, const QString &name)
{
    return bus.interface()->isServiceRegistered(name).value();
}

} // namespace

bool PlasmaDesktop::installed(Kind kind)
{
    QStringList programs{QStringLiteral("plasmashell"), QStringLiteral("kded5"),
                         QStringLiteral("xdotool"), QStringLiteral("import"),
                         QStringLiteral("dbus-daemon")};
    programs << (kind == Kind::x11
                     ? QStringList{QStringLiteral("kwin_x11"), QStringLiteral("Xvfb")}
                     : QStringList{QStringLiteral("kwin_wayland"), QStringLiteral("Xwayland")});
    for (const QString &program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    QStringList files{activityManager};
    if (kind == Kind::wayland)
        files << portalBackend << portal
              << QStringLiteral(
                     "/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so");
    for (const QString &file : files)
        if (!QFile::exists(file))
            return false;
    return true;
}

PlasmaDesktop::PlasmaDesktop(Kind kind)
    : kind_(kind)
{
    for (const char *name :
         {"runtime", "home/.config", "home/.local/share", "home/.cache", "bin", "log"})
        QDir().mkpath(folder(name));
    QFile::setPermissions(folder("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

PlasmaDesktop::~PlasmaDesktop()
{
    // The session's programs first, the display server next, the bus last.
    portal_.stop();
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it)
        (*it)->stop();
    display_.stop();
}

QString PlasmaDesktop::folder(const char *name) const
{
    return folder_.filePath(QString::fromLatin1(name));
}

QString PlasmaDesktop::configHome() const
{
    return folder("home/.config");
}

bool PlasmaDesktop::writeConfig(const QString &name, const QByteArray &contents)
{
    QFile file(QDir(configHome()).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QProcessEnvironment PlasmaDesktop::session(QProcessEnvironment environment) const
{
    const auto set = [&](const char *name, const QString &value) {
        environment.insert(QString::fromLatin1(name), value);
    };
    set("HOME", folder("home"));
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_DATA_HOME", folder("home/.local/share"));
    set("XDG_CACHE_HOME", folder("home/.cache"));
    set("XDG_RUNTIME_DIR", folder("runtime"));
    set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    set("XDG_CURRENT_DESKTOP", QStringLiteral("KDE"));
    set("XDG_SESSION_DESKTOP", QStringLiteral("KDE"));
    set("KDE_FULL_SESSION", QStringLiteral("true"));
    set("KDE_SESSION_VERSION", QStringLiteral("5"));
    set("XDG_SESSION_TYPE", kind_ == Kind::x11 ? QStringLiteral("x11") : QStringLiteral("wayland"));
    set("NO_AT_BRIDGE", QStringLiteral("1"));
    set("LANG", QStringLiteral("en_US.UTF-8"));
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "QT_QPA_PLATFORM",
                             "SESSION_MANAGER", "XAUTHORITY", "WAYLAND_DISPLAY", "DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    if (!x11Display_.isEmpty())
        set("DISPLAY", x11Display_);
    if (!waylandDisplay_.isEmpty())
        set("WAYLAND_DISPLAY", waylandDisplay_);
    return environment;
}

QString PlasmaDesktop::log() const
{
    QString text;
    for (const QString &name : QDir(folder("log")).entryList(QDir::Files)) {
        QFile file(QDir(folder("log")).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("--- %1\n%2\n")
                        .arg(name, QString::fromUtf8(file.readAll().right(1500)));
    }
    return text;
}

bool PlasmaDesktop::spawn(const QStringList &command, const QString &logName)
{
    auto environment = session(QProcessEnvironment::systemEnvironment());
    // KDE's own programs draw natively on Wayland; Nuvel picks its own platform.
    if (kind_ == Kind::wayland)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    auto process = std::make_unique<HostProcess>();
    const bool started =
        process->start(command, environment, QDir(folder("log")).filePath(logName));
    programs_.push_back(std::move(process));
    return started;
}

QString PlasmaDesktop::run(const QStringList &command) const
{
    QProcess process;
    process.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
    process.start(command.front(), command.mid(1));
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool PlasmaDesktop::start()
{
    const auto fail = [&](const QString &what) {
        failure_ = what + u'\n' + log();
        return false;
    };
    if (!folder_.isValid())
        return fail(QStringLiteral("no scratch folder"));
    if (!bus_.start(folder("runtime")))
        return fail(QStringLiteral("the private bus did not start"));
    const QDBusConnection bus = bus_.connection();
    const QString displayFile = folder("runtime/displays");
    const auto displayKnown = [&] {
        QFile file(displayFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QStringList names = QString::fromUtf8(file.readAll()).split(u' ', Qt::SkipEmptyParts);
        if (names.isEmpty() || !names.back().endsWith(u'\n'))
            return false;
        x11Display_ = names.front().trimmed();
        if (names.size() > 1)
            waylandDisplay_ = names.back().trimmed();
        return !x11Display_.isEmpty();
    };
    auto environment = session(QProcessEnvironment::systemEnvironment());
    if (kind_ == Kind::x11) {
        QFile::remove(displayFile);
        const QString script = QStringLiteral("exec Xvfb -displayfd 3 -screen 0 %1x%2x24 -nolisten "
                                              "tcp -noreset 3>%3.part")
                                   .arg(screen.width())
                                   .arg(screen.height())
                                   .arg(displayFile);
        if (!display_.start({QStringLiteral("sh"), QStringLiteral("-c"), script}, environment,
                            QDir(folder("log")).filePath(QStringLiteral("xvfb"))))
            return fail(QStringLiteral("Xvfb did not start"));
        if (!eventually([&] {
                QFile part(displayFile + QStringLiteral(".part"));
                if (!part.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray number = part.readAll().trimmed();
                if (number.isEmpty())
                    return false;
                x11Display_ = u':' + QString::fromLatin1(number);
                return true;
            }))
            return fail(QStringLiteral("Xvfb opened no display"));
        if (!spawn({QStringLiteral("kwin_x11")}, QStringLiteral("kwin")))
            return fail(QStringLiteral("kwin_x11 did not start"));
        if (!eventually([&] { return registered(bus, QStringLiteral("org.kde.KWin")); }, 20000))
            return fail(QStringLiteral("kwin_x11 did not come up"));
    } else {
        const QString kwin = QDir(folder("bin")).filePath(QStringLiteral("kwin_wayland"));
        QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), kwin);
        const QString socket = QStringLiteral("plasma-%1").arg(QCoreApplication::applicationPid());
        // KWin starts XWayland on a display of its choice and tells the program it runs.
        const QString tell = QDir(folder("bin")).filePath(QStringLiteral("tell-displays"));
        QFile script(tell);
        if (!script.open(QIODevice::WriteOnly) ||
            script.write(QStringLiteral("#!/bin/sh\necho \"$DISPLAY $WAYLAND_DISPLAY\" > %1\n")
                             .arg(displayFile)
                             .toUtf8()) <= 0)
            return fail(QStringLiteral("cannot write the display script"));
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        // KWin lets a program take screenshots when its desktop file says so: the tests'.
        QDir().mkpath(folder("home/.local/share/applications"));
        QFile entry(folder("home/.local/share/applications/nuvel-plasma-tests.desktop"));
        if (!entry.open(QIODevice::WriteOnly) ||
            entry.write(
                QStringLiteral("[Desktop Entry]\nType=Application\nName=Nuvel's tests\n"
                               "NoDisplay=true\nExec=%1\n"
                               "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n")
                    .arg(QCoreApplication::applicationFilePath())
                    .toUtf8()) <= 0)
            return fail(QStringLiteral("cannot write the tests' desktop file"));
        entry.close();
        // Lets the tests' input program use KWin's fake input.
        environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"),
                           QStringLiteral("1"));
        if (!display_.start({kwin, QStringLiteral("--virtual"), QStringLiteral("--xwayland"),
                             QStringLiteral("--socket"), socket, QStringLiteral("--width"),
                             QString::number(screen.width()), QStringLiteral("--height"),
                             QString::number(screen.height()), tell},
                            environment, QDir(folder("log")).filePath(QStringLiteral("kwin"))))
            return fail(QStringLiteral("kwin_wayland did not start"));
        if (!eventually(displayKnown, 30000))
            return fail(QStringLiteral("kwin_wayland started no XWayland"));
        if (!eventually([&] { return registered(bus, QStringLiteral("org.kde.kglobalaccel")); },
                        20000))
            return fail(QStringLiteral("kwin_wayland's kglobalaccel did not come up"));
    }
    // plasmashell refuses to load without the activity manager.
    if (!spawn({activityManager}, QStringLiteral("activities")) ||
        !eventually([&] { return registered(bus, QStringLiteral("org.kde.ActivityManager")); },
                    20000))
        return fail(QStringLiteral("kactivitymanagerd did not come up"));
    if (!spawn({QStringLiteral("kded5")}, QStringLiteral("kded")) ||
        !eventually(
            [&] { return registered(bus, QStringLiteral("org.kde.StatusNotifierWatcher")); },
            20000))
        return fail(QStringLiteral("kded5's StatusNotifierWatcher did not come up"));
    if (!spawn({QStringLiteral("plasmashell"), QStringLiteral("--no-respawn")},
               QStringLiteral("plasmashell")) ||
        !eventually([&] { return watcherHostRegistered(bus); }, 60000))
        return fail(QStringLiteral("plasmashell's system tray did not come up"));
    if (kind_ == Kind::wayland) {
        if (!spawn({portalBackend}, QStringLiteral("portal-kde")) ||
            !eventually(
                [&] {
                    return registered(bus,
                                      QStringLiteral("org.freedesktop.impl.portal.desktop.kde"));
                },
                20000))
            return fail(QStringLiteral("xdg-desktop-portal-kde did not come up"));
        if (!startPortal())
            return fail(QStringLiteral("xdg-desktop-portal did not come up"));
    }
    return true;
}

bool PlasmaDesktop::replaceShell()
{
    return spawn({QStringLiteral("plasmashell"), QStringLiteral("--replace"),
                  QStringLiteral("--no-respawn")},
                 QStringLiteral("plasmashell-replaced"));
}

bool PlasmaDesktop::stopPortal()
{
    portal_.stop();
    return eventually([&] { return !registered(bus_.connection(), portalName); });
}

bool PlasmaDesktop::startPortal()
{
    auto environment = session(QProcessEnvironment::systemEnvironment());
    return portal_.start({portal}, environment,
                         QDir(folder("log")).filePath(QStringLiteral("portal"))) &&
           eventually([&] { return registered(bus_.connection(), portalName); }, 20000);
}

QImage PlasmaDesktop::grab() const
{
    if (kind_ == Kind::wayland)
        return grabWayland();
    const QString file = folder("runtime/screen.png");
    QFile::remove(file);
    run({QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), file});
    return QImage(file);
}

bool PlasmaDesktop::click(const QPoint &point, const QString &fakeInput) const
{
    if (kind_ == Kind::wayland) {
        QProcess input;
        input.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
        input.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        input.start(fakeInput, {QStringLiteral("click"), QString::number(point.x()),
                                QString::number(point.y())});
        return input.waitForFinished(10000) && input.exitStatus() == QProcess::NormalExit &&
               input.exitCode() == 0;
    }
    QProcess xdotool;
    xdotool.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(point.x()),
                   QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

bool PlasmaDesktop::key(const QString &keys) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

std::vector<QRect> PlasmaDesktop::nuvelWindows(const QString &title) const
{
    std::vector<QRect> found;
    const QStringList ids =
        run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--class"), QStringLiteral("nuvel")})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (run({QStringLiteral("xdotool"), QStringLiteral("getwindowname"), id}).trimmed() !=
            title)
            continue;
        const QString shell = run({QStringLiteral("xdotool"), QStringLiteral("getwindowgeometry"),
                                   QStringLiteral("--shell"), id});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString &line : shell.split(u'\n')) {
            const int value = line.section(u'=', 1).toInt();
            if (line.startsWith(u"X="))
                x = value;
            else if (line.startsWith(u"Y="))
                y = value;
            else if (line.startsWith(u"WIDTH="))
                w = value;
            else if (line.startsWith(u"HEIGHT="))
                h = value;
        }
        found.emplace_back(x, y, w, h);
    }
    return found;
}

QString PlasmaDesktop::activeTitle() const
{
    return run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"),
                QStringLiteral("getwindowname")})
        .trimmed();
}

bool PlasmaDesktop::press(const QString &program, const QString &codes) const
{
    QProcess input;
    input.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
    input.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    input.start(program, {QStringLiteral("key"), codes});
    return input.waitForFinished(10000) && input.exitStatus() == QProcess::NormalExit &&
           input.exitCode() == 0;
}

// KWin writes the picture into a pipe, from a thread of its own, and answers with its
// size and format. The call keeps a copy of the pipe's end, so the end of the data is
// known from the answer, not from the pipe closing.
QImage PlasmaDesktop::grabWayland() const
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureScreen"));
    call << QStringLiteral("Virtual-0") << QVariantMap{{QStringLiteral("native-resolution"), true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    QDBusPendingCall pending = bus_.connection().asyncCall(call, 10000);
    ::close(fds[1]);
    QByteArray data;
    qsizetype needed = -1;
    QVariantMap results;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        pollfd readable{fds[0], POLLIN, 0};
        ::poll(&readable, 1, 20);
        char buffer[65536];
        for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            data.append(buffer, got);
        QCoreApplication::processEvents();
        if (needed < 0 && pending.isFinished()) {
            const QDBusMessage reply = pending.reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                qWarning("KWin's screenshot: %s", qPrintable(reply.errorMessage()));
                break;
            }
            results = qdbus_cast<QVariantMap>(reply.arguments().front());
            needed = qsizetype(results.value(QStringLiteral("stride")).toInt()) *
                     results.value(QStringLiteral("height")).toInt();
        }
        if (needed >= 0 && data.size() >= needed)
            break;
    }
    ::close(fds[0]);
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || needed <= 0 || data.size() < needed)
        return {};
    return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, stride, format)
        .copy();
}
