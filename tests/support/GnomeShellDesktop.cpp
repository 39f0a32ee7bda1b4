#include "support/GnomeShellDesktop.h"

#include "support/Eventually.h"
#include "support/WatcherProperties.h"
#include "support/XTools.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString remoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
constexpr int leftButton = 272; // BTN_LEFT

// The user session less the overview it opens with, which would hide the windows.
constexpr const char *sessionMode = R"({ "parentMode": "user", "hasOverview": false })";

QByteArray settings(bool indicators)
{
    // Values in the key file are GVariant text. An empty array has no element to take a type from,
    // so it is written with its type, "@as []".
    const QByteArray extensions =
        indicators ? QByteArray("['") + GnomeShellDesktop::indicatorExtension + "']" : "@as []";
    // With animations off a window is drawn in its final place at once, so a screenshot does not
    // catch it halfway.
    return "[org/gnome/shell]\n"
           "enabled-extensions=" +
           extensions +
           "\n"
           "welcome-dialog-last-shown-version='999'\n"
           "[org/gnome/desktop/interface]\n"
           "enable-animations=false\n";
}

bool write(const QString &path, const QByteArray &contents)
{
    // A folder that cannot be made shows up as a failed open below, so the result is not checked
    // here.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// XWayland's socket folder must be open to all with the sticky bit, as on any desktop,
// or mutter will not start XWayland. A bare machine's first X server may have made it
// otherwise.
bool socketFolderReady()
{
    const char *folder = "/tmp/.X11-unix";
    struct stat info {};
    // The umask cuts the mode given to mkdir: with 022, 01777 becomes 01755. The chmod afterwards
    // sets the full mode.
    if (::stat(folder, &info) != 0)
        return ::mkdir(folder, 01777) == 0 && ::chmod(folder, 01777) == 0;
    if ((info.st_mode & 01777) == 01777)
        return true;
    // An existing folder with a narrower mode is changed only when running as root; for other
    // users start() reports it and gives up.
    return ::geteuid() == 0 && ::chmod(folder, 01777) == 0;
}

} // namespace

bool GnomeShellDesktop::installed(bool indicators)
{
    // Programs are looked up on the PATH of the test process, which session() passes on unchanged.
    for (const char *program : {"gnome-shell", "Xwayland", "gnome-screenshot", "xprop", "xdotool",
                                "dbus-daemon", "weston-terminal"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    return !indicators || QFile::exists(QStringLiteral("/usr/share/gnome-shell/extensions/") +
                                        QString::fromLatin1(indicatorExtension) +
                                        QStringLiteral("/metadata.json"));
}

GnomeShellDesktop::GnomeShellDesktop()
{
    // PrivateBus::start() does not create the folder it is given, so "session" and "system" must
    // exist before start() runs.
    for (const char *folder : {"runtime", "home", "share", "session", "system"})
        QDir().mkpath(folder_.filePath(QString::fromLatin1(folder)));
    // A runtime folder is expected to be open to its owner alone (mode 0700).
    QFile::setPermissions(folder_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

GnomeShellDesktop::~GnomeShellDesktop()
{
    // The remote-desktop session is stopped while the shell and its bus still run. Members then go
    // in reverse order of declaration: the buses after the shell, the folder last.
    if (!inputSession_.isEmpty()) {
        auto stop = QDBusMessage::createMethodCall(remoteDesktop, inputSession_,
                                                   remoteDesktop + QStringLiteral(".Session"),
                                                   QStringLiteral("Stop"));
        // The wait is capped at two seconds and the reply ignored, so a shell that has already
        // died cannot hold up the teardown.
        sessionBus_.connection().call(stop, QDBus::Block, 2000);
    }
    shell_.stop();
}

QString GnomeShellDesktop::log() const
{
    // The last 4000 bytes are returned, or an empty string when the shell has not yet made a log.
    QFile file(folder_.filePath(QStringLiteral("runtime/shell.log")));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll().right(4000));
}

QProcessEnvironment GnomeShellDesktop::session(QProcessEnvironment environment) const
{
    const auto set = [&](const char *name, const QString &value) {
        environment.insert(QString::fromLatin1(name), value);
    };
    set("HOME", folder_.filePath(QStringLiteral("home")));
    set("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("home/.config")));
    set("XDG_DATA_HOME", folder_.filePath(QStringLiteral("home/.local/share")));
    set("XDG_CACHE_HOME", folder_.filePath(QStringLiteral("home/.cache")));
    set("XDG_RUNTIME_DIR", folder_.filePath(QStringLiteral("runtime")));
    set("XDG_DATA_DIRS",
        folder_.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/local/share:/usr/share"));
    set("GSETTINGS_BACKEND", QStringLiteral("keyfile"));
    set("DBUS_SESSION_BUS_ADDRESS", sessionBus_.address());
    set("DBUS_SYSTEM_BUS_ADDRESS", systemBus_.address());
    set("XDG_SESSION_TYPE", QStringLiteral("wayland"));
    set("XDG_CURRENT_DESKTOP", QStringLiteral("GNOME"));
    set("NO_AT_BRIDGE", QStringLiteral("1"));
    // These name the desktop the tests were launched from. Left in, they could lead a program to
    // that display instead of this one.
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                             "SESSION_MANAGER", "DESKTOP_SESSION"})
        environment.remove(QString::fromLatin1(name));
    // Both display names are empty until start() has found them, so the shell itself is launched
    // without any.
    if (!waylandDisplay_.isEmpty())
        set("WAYLAND_DISPLAY", waylandDisplay_);
    if (!x11Display_.isEmpty()) {
        set("DISPLAY", x11Display_);
        set("XAUTHORITY", xauthority_);
    }
    return environment;
}

bool GnomeShellDesktop::start(bool indicators)
{
    // The end of the shell's log is read at the moment of failure, so failure() still has it
    // later.
    const auto fail = [&](const QString &what) {
        failure_ = what + QStringLiteral("\n") + log();
        return false;
    };
    if (!folder_.isValid())
        return fail(QStringLiteral("no scratch folder"));
    if (!socketFolderReady())
        return fail(QStringLiteral("/tmp/.X11-unix is not open to all (mode 1777), so XWayland "
                                   "cannot start"));
    // The keyfile backend reads this path under XDG_CONFIG_HOME, and the shell looks for its modes
    // under XDG_DATA_DIRS, where session() puts "share" first. Both files must be there before the
    // shell starts.
    if (!write(folder_.filePath(QStringLiteral("home/.config/glib-2.0/settings/keyfile")),
               settings(indicators)) ||
        !write(folder_.filePath(QStringLiteral("share/gnome-shell/modes/nuvel-test.json")),
               sessionMode))
        return fail(QStringLiteral("could not write the shell's settings"));
    // The buses come before the shell because session() passes their addresses to it.
    if (!sessionBus_.start(folder_.filePath(QStringLiteral("session"))) ||
        !systemBus_.start(folder_.filePath(QStringLiteral("system"))))
        return fail(QStringLiteral("the private buses did not start"));

    const QString screenSize = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    if (!shell_.start({QStringLiteral("gnome-shell"), QStringLiteral("--headless"),
                       QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"), screenSize,
                       QStringLiteral("--mode=nuvel-test")},
                      session(QProcessEnvironment::systemEnvironment()),
                      folder_.filePath(QStringLiteral("runtime/shell.log"))))
        return fail(QStringLiteral("gnome-shell did not start"));

    const QDir runtime(folder_.filePath(QStringLiteral("runtime")));
    if (!eventually(
            [&] {
                // QDir::System is the filter that lists sockets. A name such as wayland-0.lock
                // belongs to the lock beside the socket and is passed over.
                for (const QString &socket :
                     runtime.entryList({QStringLiteral("wayland-*")}, QDir::System))
                    if (!socket.endsWith(QStringLiteral(".lock")))
                        waylandDisplay_ = socket;
                return !waylandDisplay_.isEmpty();
            },
            30000))
        return fail(QStringLiteral("gnome-shell opened no Wayland socket"));
    // Mutter locks XWayland's display number in the shell's own name.
    const QString shellPid = QString::number(shell_.pid());
    if (!eventually(
            [&] {
                const QStringList locks =
                    QDir(QStringLiteral("/tmp"))
                        .entryList({QStringLiteral(".X*-lock")}, QDir::Files | QDir::Hidden);
                // Other X servers may have locks in /tmp too, so only one holding the shell's
                // process id counts. The id is padded with spaces, hence the trim. The name gives
                // the display: ".X1-lock" loses ".X", is cut at the dash to "1", and becomes ":1".
                for (const QString &lock : locks) {
                    QFile file(QStringLiteral("/tmp/") + lock);
                    if (file.open(QIODevice::ReadOnly) &&
                        QString::fromLatin1(file.readAll()).trimmed() == shellPid)
                        x11Display_ = u':' + lock.mid(2).section(u'-', 0, 0);
                }
                const QStringList auth = runtime.entryList(
                    {QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
                if (!auth.isEmpty())
                    xauthority_ = runtime.filePath(auth.front());
                // X programs need the display and its authority file together, so polling goes on
                // until both are found.
                return !x11Display_.isEmpty() && !xauthority_.isEmpty();
            },
            30000))
        return fail(QStringLiteral("gnome-shell started no XWayland"));
    const auto shellUp = [&] {
        return sessionBus_.connection().interface()->isServiceRegistered(
            QStringLiteral("org.gnome.Shell"));
    };
    if (!eventually(shellUp, 60000))
        return fail(QStringLiteral("gnome-shell did not come up on its bus"));
    // topBarBottom() runs xprop through session(), so it can only work now that the X display is
    // known. It gives 0 while the property is missing.
    if (!eventually([&] { return topBarBottom() > 0; }, 30000))
        return fail(QStringLiteral("XWayland's windows get no work area below the top bar"));
    if (indicators &&
        !eventually([&] { return watcherHostRegistered(sessionBus_.connection()); }, 30000))
        return fail(QStringLiteral("the AppIndicator extension's watcher did not come up"));
    return true;
}

QImage GnomeShellDesktop::grab() const
{
    const QString file = folder_.filePath(QStringLiteral("shot.png"));
    // With the old shot removed, a failed screenshot gives a null image and not the previous
    // picture.
    QFile::remove(file);
    QProcess screenshot;
    screenshot.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
    screenshot.start(QStringLiteral("gnome-screenshot"), {QStringLiteral("-f"), file});
    screenshot.waitForFinished(20000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool GnomeShellDesktop::call(const QString &method, const QVariantList &arguments)
{
    auto message = QDBusMessage::createMethodCall(
        remoteDesktop, inputSession_, remoteDesktop + QStringLiteral(".Session"), method);
    message.setArguments(arguments);
    // An error reply and a timeout both count as failure; the content of a reply is not used.
    return sessionBus_.connection().call(message, QDBus::Block, 5000).type() ==
           QDBusMessage::ReplyMessage;
}

bool GnomeShellDesktop::startInput()
{
    if (!inputSession_.isEmpty())
        return true;
    // The session lives as long as the connection that made it: the test's own.
    const auto create = QDBusMessage::createMethodCall(
        remoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), remoteDesktop,
        QStringLiteral("CreateSession"));
    const QDBusMessage reply = sessionBus_.connection().call(create, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // A reply without an object path leaves this empty, which the next line turns into failure.
    inputSession_ = reply.arguments().value(0).value<QDBusObjectPath>().path();
    return !inputSession_.isEmpty() && call(QStringLiteral("Start"), {});
}

bool GnomeShellDesktop::click(const QPoint &point, int count)
{
    if (!startInput())
        return false;
    const auto move = [&](double dx, double dy) {
        return call(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy});
    };
    // Into the top-left corner, which clamps the pointer, then out of the hot corner's
    // barriers one axis at a time, then to the point.
    constexpr double away = 50;
    const bool moved = move(-10 * screen.width(), -10 * screen.height()) && move(away, 0) &&
                       move(0, away) && move(point.x() - away, point.y() - away);
    QThread::msleep(100);
    pointer_ = point;
    bool clicked = moved;
    for (int i = 0; i < count && clicked; ++i)
        clicked = call(QStringLiteral("NotifyPointerButton"), {leftButton, true}) &&
                  call(QStringLiteral("NotifyPointerButton"), {leftButton, false});
    return clicked;
}

bool GnomeShellDesktop::clickFromLast(const QPoint &point)
{
    if (!startInput())
        return false;
    const QPoint by = point - pointer_;
    if (!call(QStringLiteral("NotifyPointerMotionRelative"), {double(by.x()), double(by.y())}))
        return false;
    pointer_ = point;
    QThread::msleep(100);
    return call(QStringLiteral("NotifyPointerButton"), {leftButton, true}) &&
           call(QStringLiteral("NotifyPointerButton"), {leftButton, false});
}

QStringList GnomeShellDesktop::visibleWindows(const QString &title) const
{
    return xtools::visibleWindows(session(QProcessEnvironment::systemEnvironment()), title);
}

QRect GnomeShellDesktop::geometry(const QString &window) const
{
    return xtools::geometry(session(QProcessEnvironment::systemEnvironment()), window);
}

QString GnomeShellDesktop::activeWindow() const
{
    return xtools::activeWindow(session(QProcessEnvironment::systemEnvironment()));
}

int GnomeShellDesktop::topBarBottom() const
{
    // "_NET_WORKAREA(CARDINAL) = x, y, width, height, ..."
    const QString line =
        xtools::run(session(QProcessEnvironment::systemEnvironment()), QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    // For "= 0, 32, 1280, 768" the part after the equals sign is split at the commas and the
    // second value, 32, is returned. Output without the property has no such value and gives 0.
    return line.section(u'=', 1).split(u',').value(1).trimmed().toInt();
}
