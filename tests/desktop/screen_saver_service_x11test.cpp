// The real nuvel program against a real screen saver service on the test's own bus:
// xscreensaver's session helper, which serves org.freedesktop.ScreenSaver's Inhibit and
// UnInhibit and says in its log (-verbose) what it was asked and what it dropped. It takes
// a sleep lock from logind at its start, which a stand-in gives it here (the test's bus
// serves as its system bus). A portal on the same bus is never asked.
#include "support/HostProcess.h"
#include "support/NuvelProcess.h"
#include "support/QtPrinters.h"
#include "support/SignalProcess.h"
#include "support/StandInPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace apptest;

const QString helper = QStringLiteral("/usr/libexec/xscreensaver/xscreensaver-systemd");

class ScreenSaverServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(helper).isExecutable())
            GTEST_SKIP() << "xscreensaver is not installed";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(portal_.start());
        const auto environment = QProcessEnvironment::systemEnvironment();
        ASSERT_TRUE(logind_.start({QStringLiteral(NUVEL_TEST_PROGRAMS_DIR "/stand_in_logind")},
                                  environment, home_.filePath("logind.log"), false));
        ASSERT_EQ(logind_.firstLine(), "ready");
        auto helperEnvironment = environment;
        helperEnvironment.insert("DBUS_SYSTEM_BUS_ADDRESS",
                                 environment.value("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_TRUE(service_.start({helper, "-verbose"}, helperEnvironment, log()));
        ASSERT_TRUE(eventually([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.ScreenSaver"));
        })) << logText().toStdString();
    }
    QString configHome() const { return home_.filePath("config"); }
    QString log() const { return home_.filePath("screensaver.log"); }
    QString logText() const
    {
        QFile file(log());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // What the service logged of Nuvel's inhibitions, in order: "inhibit COOKIE REASON",
    // "uninhibit COOKIE" for an UnInhibit call, "dropped COOKIE" for one it ended as its
    // holder left the bus.
    QStringList inhibitions() const
    {
        static const QRegularExpression inhibited(QStringLiteral(
            R"re(inhibited by "org\.nuvel\.Nuvel" \(\S+\) with "([^"]*)" cookie "([0-9A-F]+)")re"));
        static const QRegularExpression unInhibited(
            QStringLiteral(R"re(uninhibited by "org\.nuvel\.Nuvel" .*"([0-9A-F]+)")re"));
        static const QRegularExpression died(QStringLiteral(
            R"re(inhibiting app "org\.nuvel\.Nuvel" has died: uninhibiting ([0-9A-F]+))re"));
        QStringList found;
        for (const QString &line : logText().split(u'\n')) {
            if (const auto match = unInhibited.match(line); match.hasMatch())
                found << "uninhibit " + match.captured(1);
            else if (const auto match = inhibited.match(line); match.hasMatch())
                found << "inhibit " + match.captured(2) + u' ' + match.captured(1);
            else if (const auto match = died.match(line); match.hasMatch())
                found << "dropped " + match.captured(1);
        }
        return found;
    }
    bool logged(int count)
    {
        return eventually([&] { return inhibitions().size() >= count; });
    }
    QString cookie(int entry) const { return inhibitions().value(entry).section(u' ', 1, 1); }

    void TearDown() override
    {
        if (!IsSkipped()) {
            EXPECT_FALSE(portal_.calls().join('\n').contains("Inhibit"));
        }
    }

    QTemporaryDir home_;
    StandInPortal portal_;
    HostProcess logind_;
    HostProcess service_;
};

// Ends the breath under way as the user would: Esc on its panel, the active window.
void pressEscape()
{
    run("xdotool", {"key", "Escape"});
}

} // namespace

TEST_F(ScreenSaverServiceTest, InhibitAndUnInhibitComeInPairsAcrossBreathsHaltsAndAQuit)
{
    Nuvel nuvel(configHome(), {"--breathe"});
    ASSERT_TRUE(logged(1)) << logText().toStdString();
    pressEscape();
    ASSERT_TRUE(logged(2)) << logText().toStdString();
    for (int breath = 1; breath < 3; ++breath) {
        run(NUVEL_BINARY, {"--breathe"});
        ASSERT_TRUE(logged(2 * breath + 1)) << logText().toStdString();
        if (breath == 1) {
            pressEscape();
        } else {
            // A quit in the middle of a breath.
            signalProcess(nuvel.process(), SIGTERM);
            ASSERT_TRUE(nuvel.process().waitForFinished(10000));
        }
        ASSERT_TRUE(logged(2 * breath + 2)) << logText().toStdString();
    }
    const QStringList found = inhibitions();
    ASSERT_EQ(found.size(), 6) << found.join('\n').toStdString();
    for (int breath = 0; breath < 3; ++breath) {
        EXPECT_EQ(found[2 * breath], "inhibit " + cookie(2 * breath) + " Breathing");
        EXPECT_EQ(found[2 * breath + 1], "uninhibit " + cookie(2 * breath));
    }
}

TEST_F(ScreenSaverServiceTest, KilledMidBreathTheServiceDropsTheInhibitionWithTheConnection)
{
    Nuvel nuvel(configHome(), {"--breathe"}, "zh_CN.UTF-8");
    ASSERT_TRUE(logged(1)) << logText().toStdString();
    nuvel.process().kill();
    ASSERT_TRUE(nuvel.process().waitForFinished(10000));
    ASSERT_TRUE(logged(2)) << logText().toStdString();
    EXPECT_EQ(inhibitions(),
              QStringList({"inhibit " + cookie(0) + " 正在呼吸", "dropped " + cookie(0)}));
}
