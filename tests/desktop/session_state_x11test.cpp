// What the desktop says of the user's presence, read from real sources: the X server's
// idle time and the active window's full-screen state (Xvfb with openbox, from
// scripts/with-desktop.sh), and the lock from a screen saver on the test's own bus.
#include "platform/linux/LinuxSessionState.h"
#include "support/HostProcess.h"
#include "support/TextFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(5000);
}

// org.freedesktop.ScreenSaver on the session bus whose GetActive answers what the file
// `state` holds ("true" or "false").
const char *const standInScreenSaver = R"(
import sys
from gi.repository import Gio, GLib
state = sys.argv[1]
xml = """<node><interface name='org.freedesktop.ScreenSaver'>
<method name='GetActive'><arg type='b' direction='out'/></method></interface></node>"""
def call(connection, sender, path, interface, method, parameters, invocation):
    with open(state) as f:
        invocation.return_value(GLib.Variant('(b)', (f.read().strip() == 'true',)))
def acquired(connection, name):
    connection.register_object('/org/freedesktop/ScreenSaver',
                               Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], call)
Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.ScreenSaver', 0, acquired, None, None)
GLib.MainLoop().run()
)";

} // namespace

TEST(SessionStateTest, IdleTimeComesFromTheXServerAndInputResetsIt)
{
    const platform::LinuxSessionState session;
    xdotool({"mousemove", "--sync", "200", "200"});
    const auto idle = session.idleSeconds();
    ASSERT_TRUE(idle);
    EXPECT_LT(*idle, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.idleSeconds().value_or(0) >= 1.0; }, 5000));
    xdotool({"mousemove", "--sync", "300", "300"});
    EXPECT_LT(session.idleSeconds().value_or(99), 1.0);
}

TEST(SessionStateTest, TheActiveWindowFullScreenIsSeenAndItsEndToo)
{
    const platform::LinuxSessionState session;
    QWidget window;
    window.setWindowTitle(QStringLiteral("a film"));
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(session.fullScreenActive());
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.fullScreenActive(); }, 5000));
    {
        // Full screen but not active: another window has the focus.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !session.fullScreenActive(); }, 5000));
    }
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.fullScreenActive(); }, 5000));
    window.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session.fullScreenActive(); }, 5000));
}

// The session's answer to whether the screen is locked, once it has come.
std::optional<bool> lockedNow(const platform::SessionState &session)
{
    QObject context;
    std::optional<bool> locked;
    session.askLocked(&context, [&](bool answer) { locked = answer; });
    if (!QTest::qWaitFor([&] { return locked.has_value(); }, 5000))
        return std::nullopt;
    return locked;
}

TEST(SessionStateTest, TheLockIsTheScreenSaversAnswer)
{
    const platform::LinuxSessionState session;
    // No screen saver on this bus, and logind's hint only where a system bus answers: an
    // unknown lock is no lock.
    if (!QDBusConnection::systemBus().isConnected()) {
        EXPECT_EQ(lockedNow(session), false);
    }

    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    ASSERT_TRUE(writeText(state, "true"));
    HostProcess saver;
    ASSERT_TRUE(saver.start({"/usr/bin/python3", "-c", standInScreenSaver, state},
                            QProcessEnvironment::systemEnvironment(), dir.filePath("saver.log")));
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.ScreenSaver"));
        },
        10000));
    EXPECT_EQ(lockedNow(session), true);
    ASSERT_TRUE(writeText(state, "false"));
    EXPECT_EQ(lockedNow(session), false);
}
