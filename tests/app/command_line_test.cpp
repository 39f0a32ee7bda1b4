// The real nuvel program started where no display is: over ssh, from a systemd unit or a
// key binding daemon. DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are gone from its
// environment; the test's private session bus stays, and on it the test itself plays the
// running Nuvel where a case needs one.
#include "platform/BuildInfo.h"
#include "support/LaunchEnvironment.h"
#include "support/PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString appId = QString::fromUtf8(platform::build::appId);
const QString objectPath = u'/' + QString(appId).replace(u'.', u'/');

struct Ended {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Runs nuvel without a display and waits for it with the event loop turning, so that a
// running Nuvel played by this process can answer it.
Ended runWithoutDisplay(const QStringList &arguments, const QString &configHome,
                        const QString &busAddress = {})
{
    auto environment = launchEnvironment(configHome, QStringLiteral("en_US.UTF-8"));
    if (!busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess nuvel;
    nuvel.setProcessEnvironment(environment);
    nuvel.start(QStringLiteral(NUVEL_BINARY), arguments);
    if (!nuvel.waitForStarted() ||
        !QTest::qWaitFor([&] { return nuvel.state() == QProcess::NotRunning; }, 30000)) {
        nuvel.kill();
        nuvel.waitForFinished();
        return {};
    }
    return {nuvel.exitCode(), nuvel.exitStatus() == QProcess::CrashExit,
            QString::fromLocal8Bit(nuvel.readAllStandardOutput()),
            QString::fromLocal8Bit(nuvel.readAllStandardError())};
}

// The running Nuvel as the launch sees it: the app id's name and its
// org.freedesktop.Application object, writing down what it was asked.
class RunningNuvel final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit RunningNuvel(QObject *object)
        : QDBusAbstractAdaptor(object)
    {
    }
    QStringList asked;

public slots:
    void Activate(const QVariantMap &) { asked << QStringLiteral("Activate"); }
    void Open(const QStringList &, const QVariantMap &) { asked << QStringLiteral("Open"); }
    void ActivateAction(const QString &name, const QVariantList &, const QVariantMap &)
    {
        asked << name;
    }
};

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString config() const { return dir_.filePath(QStringLiteral("config")); }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(CommandLineTest, AnswersThatNeedNoNuvelComeWithoutADisplay)
{
    const struct {
        const char *what;
        QStringList arguments;
        int status;
        QString out; // found on stdout
        QString err; // found on stderr
    } cases[] = {
        {"help", {"--help"}, 0, "--settings", ""},
        {"short help", {"-h"}, 0, "--quit", ""},
        {"version", {"--version"}, 0, "nuvel " + QString::fromUtf8(platform::build::version), ""},
        {"an unknown option", {"--breath"}, 1, "", "Unknown option 'breath'"},
        {"Qt's own options, not taken here", {"-platform", "offscreen"}, 1, "", "Unknown option"},
        {"a stray argument", {"now"}, 1, "", "unexpected argument 'now'"},
        {"two requests at once", {"--breathe", "--quit"}, 1, "", "one at a time"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = runWithoutDisplay(c.arguments, config());
        EXPECT_FALSE(ended.crashed);
        EXPECT_EQ(ended.status, c.status) << ended.err.toStdString();
        EXPECT_TRUE(ended.out.contains(c.out)) << ended.out.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(ended.err.isEmpty()) << ended.err.toStdString();
        } else {
            // The error, then the usage, on stderr; nothing on stdout.
            EXPECT_TRUE(ended.err.startsWith("nuvel: ")) << ended.err.toStdString();
            EXPECT_TRUE(ended.err.contains(c.err)) << ended.err.toStdString();
            EXPECT_TRUE(ended.err.contains("Usage: nuvel [options]")) << ended.err.toStdString();
            EXPECT_TRUE(ended.out.isEmpty()) << ended.out.toStdString();
        }
    }
}

TEST_F(CommandLineTest, EveryWishReachesTheRunningNuvelWithoutADisplay)
{
    QObject object;
    auto *running = new RunningNuvel(&object);
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject(objectPath, &object));
    ASSERT_TRUE(bus.registerService(appId));
    const struct {
        QStringList arguments;
        QString asked;
    } cases[] = {
        {{}, "Activate"},
        {{"--breathe"}, "breathe"},
        {{"--settings"}, "settings"},
        {{"--quit"}, "quit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        running->asked.clear();
        const Ended ended = runWithoutDisplay(c.arguments, config());
        EXPECT_FALSE(ended.crashed);
        EXPECT_EQ(ended.status, 0) << ended.err.toStdString();
        EXPECT_TRUE(ended.err.isEmpty()) << ended.err.toStdString();
        EXPECT_EQ(running->asked, QStringList{c.asked});
    }
    bus.unregisterService(appId);
    bus.unregisterObject(objectPath);
}

// Nothing runs and nothing can be started: this bus has no Nuvel service to activate.
TEST_F(CommandLineTest, WithNeitherDisplayNorRunningNuvelItSaysSoInOneLine)
{
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        {{}, 1},
        {{"--breathe"}, 1},
        {{"--settings"}, 1},
        // Nothing to quit is what was asked: done.
        {{"--quit"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Ended ended = runWithoutDisplay(c.arguments, config());
        EXPECT_FALSE(ended.crashed);
        EXPECT_EQ(ended.status, c.status) << ended.err.toStdString();
        EXPECT_TRUE(ended.out.isEmpty()) << ended.out.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(ended.err.isEmpty()) << ended.err.toStdString();
        } else {
            EXPECT_EQ(ended.err.count('\n'), 1) << ended.err.toStdString();
            EXPECT_TRUE(ended.err.startsWith("nuvel: cannot start without a display"))
                << ended.err.toStdString();
        }
        EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(appId));
    }
}

// The bus can start Nuvel, but the session it starts it in has no display either: the
// copy it starts ends at once, and the one asked says why, in one line.
TEST_F(CommandLineTest, WhenTheNuvelTheBusStartsCannotRunEitherItSaysSoInOneLine)
{
    const QString services = dir_.filePath(QStringLiteral("services"));
    ASSERT_TRUE(QDir().mkpath(services));
    QFile service(services + u'/' + appId + QStringLiteral(".service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=" + appId.toUtf8() + "\nExec=" NUVEL_BINARY "\n");
    service.close();
    PrivateBus bus;
    ASSERT_TRUE(bus.start(dir_.path(), {}, {services}));
    // The activation environment can only set variables: empty ones count as unset.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> noDisplay{{QStringLiteral("DISPLAY"), QString()},
                                           {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                                           {QStringLiteral("QT_QPA_PLATFORM"), QString()},
                                           {QStringLiteral("XDG_CONFIG_HOME"), config()}};
    const QDBusMessage update = bus.connection().call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"))
        << QVariant::fromValue(noDisplay));
    ASSERT_EQ(update.type(), QDBusMessage::ReplyMessage) << update.errorMessage().toStdString();

    const Ended ended = runWithoutDisplay({QStringLiteral("--breathe")}, config(), bus.address());
    EXPECT_FALSE(ended.crashed);
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.err.count('\n'), 1) << ended.err.toStdString();
    EXPECT_TRUE(ended.err.startsWith("nuvel: cannot start without a display"))
        << ended.err.toStdString();
    EXPECT_TRUE(ended.err.contains("exited with status 1")) << ended.err.toStdString();
}

#include "command_line_test.moc"
