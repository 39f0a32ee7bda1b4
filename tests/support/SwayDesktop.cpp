/*
 * Sets up a throwaway home and runtime folder, starts a private bus and a headless sway on it, and
 * waits until the bar's tray is registered with the watcher. The constructor lays out the folders;
 * start() writes the configuration, hands the folder to the session user, then launches the bus
 * and the compositor in that order. session() is shared by start() and type(), and its result
 * depends on how far start() has come, because the bus address and the socket name become known
 * along the way.
 */
#include "support/SwayDesktop.h"

#include "support/Eventually.h"
#include "support/WatcherProperties.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <functional>

namespace {

// start() appends the caller's bindings straight after this text, so its last line must end with a
// newline.
constexpr const char *swayConfig = R"(xwayland disable
bar {
    swaybar_command waybar
}
)";

// A bar along the top with the tray alone.
constexpr const char *waybarConfig = R"({
    "layer": "top",
    "position": "top",
    "height": 30,
    "modules-right": ["tray"],
    "tray": { "icon-size": 20, "spacing": 4 }
}
)";

} // namespace

// Searches the caller's own PATH; one missing program is enough for false.
bool SwayDesktop::installed()
{
    for (const char *program : {"sway", "waybar", "wtype", "dbus-daemon", "setpriv"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    return true;
}

SwayDesktop::SwayDesktop()
{
    // mkpath() makes the parents too, so "home" and "home/.config" need no entry of their own.
    for (const char *folder : {"runtime", "home/.config/sway", "home/.config/waybar", "bin"})
        QDir().mkpath(folder_.filePath(QString::fromLatin1(folder)));
    // XDG_RUNTIME_DIR is required to be accessible to its owner alone (mode 0700).
    QFile::setPermissions(folder_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The path is relative to the scratch folder, and its parent folder must exist, since opening a
// file creates none.
bool SwayDesktop::write(const QString &path, const QByteArray &contents) const
{
    QFile file(folder_.filePath(path));
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QString SwayDesktop::provide(const QString &program)
{
    const QString copy = folder_.filePath(QStringLiteral("bin/") + QFileInfo(program).fileName());
    QFile::copy(program, copy);
    return copy;
}

QString SwayDesktop::configHome() const
{
    return folder_.filePath(QStringLiteral("home/.config"));
}

QProcessEnvironment SwayDesktop::session(QProcessEnvironment environment) const
{
    const auto set = [&](const char *name, const QString &value) {
        environment.insert(QString::fromLatin1(name), value);
    };
    set("HOME", folder_.filePath(QStringLiteral("home")));
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_DATA_HOME", folder_.filePath(QStringLiteral("home/.local/share")));
    set("XDG_CACHE_HOME", folder_.filePath(QStringLiteral("home/.cache")));
    set("XDG_RUNTIME_DIR", folder_.filePath(QStringLiteral("runtime")));
    set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    set("XDG_SESSION_TYPE", QStringLiteral("wayland"));
    set("XDG_CURRENT_DESKTOP", QStringLiteral("sway"));
    set("WLR_BACKENDS", QStringLiteral("headless"));
    set("WLR_RENDERER", QStringLiteral("pixman"));
    set("WLR_LIBINPUT_NO_DEVICES", QStringLiteral("1"));
    set("NO_AT_BRIDGE", QStringLiteral("1"));
    // sway itself is started while socket_ is still empty, and must not inherit the name of the
    // tester's compositor. Programs started after that get sway's socket.
    if (!socket_.isEmpty())
        set("WAYLAND_DISPLAY", socket_);
    else
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Left in place, these could lead a program to the tester's own X display, sway or session
    // manager, or force another Qt platform on it.
    for (const char *name : {"DISPLAY", "SWAYSOCK", "QT_QPA_PLATFORM", "SESSION_MANAGER", "TMPDIR"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

QString SwayDesktop::log() const
{
    QFile file(folder_.filePath(QStringLiteral("runtime/sway.log")));
    file.open(QIODevice::ReadOnly);
    // Only the last 4000 bytes are kept, enough for a failure message. Before sway has run there
    // is no file and the text is empty.
    return QString::fromUtf8(file.readAll().right(4000));
}

bool SwayDesktop::start(const QString &bindings)
{
    // Returns false every time, so each failing step can record its reason and leave start() in
    // one statement.
    const auto fail = [&](const QString &what) {
        failure_ = what + QStringLiteral("\n") + log();
        return false;
    };
    if (!folder_.isValid() || !user_.valid())
        return fail(QStringLiteral("no scratch folder or no unprivileged user"));
    if (!write(QStringLiteral("home/.config/sway/config"), swayConfig + bindings.toUtf8() + '\n') ||
        !write(QStringLiteral("home/.config/waybar/config"), waybarConfig))
        return fail(QStringLiteral("could not write the configuration"));
    // Everything in the folder becomes the session user's, the folder itself included.
    user_.own(folder_.path());
    // Hidden entries are needed because the configuration lies under ".config". This runs after
    // the files are written, so they change hands as well.
    QDirIterator entries(folder_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        user_.own(entries.next());

    // The bus comes before sway because session() copies its address into the environment that
    // sway, and the bar it launches, inherit.
    if (!bus_.start(folder_.filePath(QStringLiteral("runtime")), user_))
        return fail(QStringLiteral("the private bus did not start"));
    // Nuvel, started by sway's key binding, speaks English like the tests expect.
    auto environment = session(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // Each of these takes precedence over LANG for messages, so one left over from the tester
    // would undo the line above.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    if (!sway_.start(user_.command({QStringLiteral("sway")}), environment,
                     folder_.filePath(QStringLiteral("runtime/sway.log"))))
        return fail(QStringLiteral("sway did not start"));
    const QDir runtime(folder_.filePath(QStringLiteral("runtime")));
    // sway picks the socket's name itself, so the folder is polled for it. QDir::System is needed
    // because a socket is not a regular file, and a lock such as "wayland-1.lock" is never taken
    // for the socket "wayland-1".
    if (!eventually([&] {
            const QStringList sockets =
                runtime.entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString &socket : sockets)
                if (!socket.endsWith(QStringLiteral(".lock")))
                    socket_ = socket;
            return !socket_.isEmpty();
        }))
        return fail(QStringLiteral("sway opened no Wayland socket"));
    // An open socket does not mean that the bar is up; a registered host does, so tray items can
    // be shown from here on.
    if (!eventually([&] { return watcherHostRegistered(bus_.connection()); }, 20000))
        return fail(QStringLiteral("waybar's tray did not come up"));
    return true;
}

// Needs a finished start(), since only then does session() name the socket. False when wtype
// cannot start, takes over ten seconds, crashes or exits with an error.
bool SwayDesktop::type(const QStringList &arguments) const
{
    QProcess wtype;
    wtype.setProcessEnvironment(session(QProcessEnvironment::systemEnvironment()));
    wtype.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList command = user_.command(QStringList{QStringLiteral("wtype")} + arguments);
    wtype.start(command.front(), command.mid(1));
    return wtype.waitForFinished(10000) && wtype.exitStatus() == QProcess::NormalExit &&
           wtype.exitCode() == 0;
}
