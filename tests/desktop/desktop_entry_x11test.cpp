// Nuvel as the desktop knows it once installed: the package is installed into a scratch
// prefix, and a private session bus of the test's own starts services from that prefix's
// share/dbus-1/services, the way a session bus reads /usr/share/dbus-1/services. Nuvel is
// then started as desktops start it: by a D-Bus call to its name (`gapplication`, or
// `nuvel --breathe` where no display is), or from its desktop file (`gio launch`).
#include "platform/BuildInfo.h"
#include "support/NuvelProcess.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace apptest;

const QString appId = QString::fromUtf8(platform::build::appId);

struct Ran {
    int status = -1;
    QString out;
    QString err;
};

Ran runIn(const QProcessEnvironment &environment, const QStringList &command)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(command.front(), command.mid(1));
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The value of `key` in the desktop file's main group.
QString entryValue(const QString &desktopFile, const QString &key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("[Desktop Action"))
            break;
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// The breath panel: a window titled as the product, of the panel's fixed size.
int breathPanels()
{
    int panels = 0;
    for (const QString &window : visibleWindows("Nuvel"))
        if (run("xdotool", {"getwindowgeometry", window}).contains("Geometry: 320x360"))
            ++panels;
    return panels;
}

class DesktopEntry : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
        ASSERT_TRUE(dir_.isValid());
        const Ran install =
            runIn(QProcessEnvironment::systemEnvironment(),
                  {CMAKE_COMMAND, "--install", NUVEL_BUILD_DIR, "--prefix", prefix()});
        ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
        ASSERT_TRUE(QFile::exists(servicesFolder() + '/' + appId + ".service"));
        ASSERT_TRUE(bus_.start(dir_.path(), {}, {servicesFolder()}));
        // What a desktop session hands the bus for the programs it starts (as
        // dbus-update-activation-environment does): the display, and here a settings folder
        // of the test's own.
        const auto session = desktopEnvironment(dir_.filePath("config"));
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QMap<QString, QString> activation;
        for (const char *name : {"DISPLAY", "XDG_CONFIG_HOME", "LANG", "PATH"})
            activation.insert(name, session.value(name));
        const QDBusMessage update = bus_.connection().call(
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "UpdateActivationEnvironment")
            << QVariant::fromValue(activation));
        ASSERT_EQ(update.type(), QDBusMessage::ReplyMessage) << update.errorMessage().toStdString();
    }

    void TearDown() override
    {
        // Nuvel started by the bus or the launcher is no child of this test: end it here.
        const QDBusReply<uint> pid = bus_.connection().interface()->servicePid(appId);
        if (pid.isValid()) {
            ::kill(pid_t(pid.value()), SIGTERM);
            eventually([this] { return !nuvelRuns(); });
        }
    }

    QString prefix() const { return dir_.filePath("usr"); }
    QString servicesFolder() const { return prefix() + "/share/dbus-1/services"; }
    QString program() const { return prefix() + "/bin/nuvel"; }
    QString desktopFile() const { return prefix() + "/share/applications/" + appId + ".desktop"; }
    bool nuvelRuns() const
    {
        return bus_.connection().interface()->isServiceRegistered(appId).value();
    }

    // A terminal's environment on this session: its bus, the installed program on PATH and
    // the installed desktop files found; with or without the display.
    QProcessEnvironment terminal(bool withDisplay = true) const
    {
        auto environment = desktopEnvironment(dir_.filePath("config"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        environment.insert("PATH", prefix() + "/bin:" + environment.value("PATH"));
        environment.insert("XDG_DATA_DIRS", prefix() + "/share");
        if (!withDisplay) {
            environment.remove("DISPLAY");
            environment.remove("WAYLAND_DISPLAY");
        }
        return environment;
    }

    Ran gapplication(const QStringList &arguments) const
    {
        return runIn(terminal(), QStringList{"gapplication"} + arguments);
    }

    QTemporaryDir dir_;
    PrivateBus bus_;
};

} // namespace

TEST_F(DesktopEntry, AnActionStartsNuvelThroughTheBusAndAnUnknownOneIsRefused)
{
    ASSERT_FALSE(nuvelRuns());
    const Ran breathe = gapplication({"action", appId, "breathe"});
    EXPECT_EQ(breathe.status, 0) << breathe.err.toStdString();
    ASSERT_TRUE(nuvelRuns());
    EXPECT_EQ(bus_.ownerCommand(appId), program());
    EXPECT_TRUE(eventually([] { return breathPanels() == 1; }));

    // The desktop file's actions are the ones Nuvel answers to.
    const Ran listed = gapplication({"list-actions", appId});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out.split('\n', Qt::SkipEmptyParts), QStringList({"breathe", "settings"}));
    for (const char *unknown : {"Breathe", "nap"}) {
        SCOPED_TRACE(unknown);
        const Ran refused = gapplication({"action", appId, unknown});
        EXPECT_NE(refused.status, 0);
        EXPECT_TRUE(refused.err.contains("org.freedesktop.DBus.Error.InvalidArgs"))
            << refused.err.toStdString();
    }

    const Ran quit = gapplication({"action", appId, "quit"});
    EXPECT_EQ(quit.status, 0) << quit.err.toStdString();
    EXPECT_TRUE(eventually([this] { return !nuvelRuns(); }));
}

// Over ssh or from a key binding daemon: the bus starts Nuvel in the session that has the
// display, and the display-less command line only asks.
TEST_F(DesktopEntry, WithoutADisplayTheCommandLineHasTheBusStartNuvel)
{
    const Ran settings = runIn(terminal(false), {program(), "--settings"});
    EXPECT_EQ(settings.status, 0) << settings.err.toStdString();
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel Settings").size() == 1; }));
    EXPECT_EQ(bus_.ownerCommand(appId), program());

    const Ran breathe = runIn(terminal(false), {program(), "--breathe"});
    EXPECT_EQ(breathe.status, 0) << breathe.err.toStdString();
    EXPECT_TRUE(eventually([] { return breathPanels() == 1; }));

    // --quit ends it, and once none runs it starts none.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Ran quit = runIn(terminal(false), {program(), "--quit"});
        EXPECT_EQ(quit.status, 0) << quit.err.toStdString();
        EXPECT_TRUE(quit.err.isEmpty()) << quit.err.toStdString();
        EXPECT_TRUE(eventually([this] { return !nuvelRuns(); }));
    }
    QTest::qWait(500);
    EXPECT_FALSE(nuvelRuns());
}

// With a display the first --settings runs Nuvel itself, a second one finds it, and --quit
// ends it from the same terminal.
TEST_F(DesktopEntry, WithADisplaySettingsStartsNuvelOrOpensTheRunningOnesSettings)
{
    // The first runs Nuvel: its output goes to a file that outlives this test's reading.
    QProcess first;
    first.setProcessEnvironment(terminal());
    first.setStandardOutputFile(dir_.filePath("first.log"));
    first.setStandardErrorFile(dir_.filePath("first.log"));
    first.start(program(), {"--settings"});
    ASSERT_TRUE(first.waitForStarted());
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel Settings").size() == 1; }));
    ASSERT_TRUE(nuvelRuns());
    // Out of sight: the second asks for it back.
    run("xdotool", {"search", "--name", "^Nuvel Settings$", "windowminimize"});
    ASSERT_TRUE(eventually([] { return visibleWindows("Nuvel Settings").isEmpty(); }));

    const Ran second = runIn(terminal(), {program(), "--settings"});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel Settings").size() == 1; }));
    EXPECT_EQ(first.state(), QProcess::Running);

    const Ran quit = runIn(terminal(), {program(), "--quit"});
    EXPECT_EQ(quit.status, 0) << quit.err.toStdString();
    EXPECT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(DesktopEntry, LaunchedFromItsDesktopFileEveryWindowNamesTheApplication)
{
    // The launcher's output goes to a file, which Nuvel, its child, keeps writing to after
    // it has ended (a pipe would break).
    const QString log = dir_.filePath("launched.log");
    QProcess launcher;
    launcher.setProcessEnvironment(terminal());
    launcher.setStandardOutputFile(log);
    launcher.setStandardErrorFile(log);
    launcher.start("gio", {"launch", desktopFile()});
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 0);
    ASSERT_TRUE(eventually([this] { return nuvelRuns(); }));
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    // Exec=nuvel, found on PATH.
    EXPECT_EQ(bus_.ownerCommand(appId), "nuvel");
    // Every window Nuvel maps: the settings, the breath panel, the tray item's window (last:
    // it closes when another window takes the focus).
    EXPECT_EQ(gapplication({"action", appId, "settings"}).status, 0);
    EXPECT_EQ(gapplication({"action", appId, "breathe"}).status, 0);
    EXPECT_TRUE(eventually([] { return breathPanels() == 1; }));
    EXPECT_EQ(gapplication({"launch", appId}).status, 0);
    ASSERT_TRUE(eventually([] {
        return breathPanels() == 1 && visibleWindows("Nuvel").size() == 2 &&
               visibleWindows("Nuvel Settings").size() == 1;
    }));

    const QString windowClass = entryValue(desktopFile(), "StartupWMClass");
    ASSERT_FALSE(windowClass.isEmpty());
    const QStringList windows = run("xdotool", {"search", "--onlyvisible", "--class", "nuvel"})
                                    .split('\n', Qt::SkipEmptyParts);
    // The three windows, and the tray item's own in trayer.
    EXPECT_GE(windows.size(), 4);
    for (const QString &window : windows) {
        SCOPED_TRACE(run("xdotool", {"getwindowname", window}).trimmed().toStdString());
        const QString properties = run("xprop", {"-id", window, "WM_CLASS", "_GTK_APPLICATION_ID",
                                                 "_KDE_NET_WM_DESKTOP_FILE"});
        EXPECT_TRUE(
            properties.contains(QString("WM_CLASS(STRING) = \"%1\", \"%1\"").arg(windowClass)))
            << properties.toStdString();
        EXPECT_TRUE(properties.contains("_GTK_APPLICATION_ID(UTF8_STRING) = \"" + appId + '"'))
            << properties.toStdString();
        EXPECT_TRUE(properties.contains("_KDE_NET_WM_DESKTOP_FILE(UTF8_STRING) = \"" + appId + '"'))
            << properties.toStdString();
    }
}
