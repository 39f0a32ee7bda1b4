// The real nuvel program on a real X desktop (Xvfb, openbox, trayer) and session bus.
#include "support/NuvelProcess.h"
#include "support/SignalProcess.h"
#include "support/WindowManagerSentinel.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace apptest;

class AppOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
        ASSERT_TRUE(home_.isValid());
    }
    QString configHome() const { return home_.filePath("config"); }

    QTemporaryDir home_;
};

// The titles of Nuvel's visible windows. Read from _NET_WM_NAME in a UTF-8 locale: Qt
// writes WM_NAME as Latin-1 text, where a Chinese title comes out garbled, and that is
// the name xdotool matches.
QStringList visibleTitles()
{
    QStringList titles;
    const QString windows = run("xdotool", {"search", "--onlyvisible", "--classname", "nuvel"});
    for (const QString &window : windows.split('\n', Qt::SkipEmptyParts)) {
        QProcess xprop;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C.UTF-8");
        xprop.setProcessEnvironment(environment);
        xprop.start("xprop", {"-id", window, "-notype", "_NET_WM_NAME"});
        xprop.waitForFinished(5000);
        const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const qsizetype open = line.indexOf('"');
        if (open >= 0 && line.endsWith('"'))
            titles.append(line.mid(open + 1, line.size() - open - 2));
    }
    return titles;
}

} // namespace

// The tray item comes up in either language, and what it opens speaks that language:
// the tray window is titled with the product's name in it, never in the other one.
TEST_F(AppOnDesktop, TheTrayShowsNuvelInEitherLanguage)
{
    const struct {
        const char *lang;
        QString title;
        QString otherTitle;
    } cases[] = {{"en_US.UTF-8", "Nuvel", "澄息"}, {"zh_CN.UTF-8", "澄息", "Nuvel"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        Nuvel nuvel(configHome(), {}, c.lang);
        ASSERT_TRUE(eventually(trayHoldsNuvel));
        ASSERT_FALSE(visibleTitles().contains(c.title));
        // A second launch opens the running Nuvel's tray window.
        Nuvel again(configHome(), {}, c.lang);
        ASSERT_TRUE(again.process().waitForFinished(10000));
        EXPECT_TRUE(eventually([&] { return visibleTitles().contains(c.title); }));
        EXPECT_FALSE(visibleTitles().contains(c.otherTitle));
        EXPECT_EQ(nuvel.process().state(), QProcess::Running);
    }
}

TEST_F(AppOnDesktop, ASecondLaunchHandsOverAndExits)
{
    Nuvel first(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    Nuvel second(configHome());
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(AppOnDesktop, BreatheStartsABreathInTheRunningNuvel)
{
    Nuvel first(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    EXPECT_TRUE(visibleWindows("Nuvel").isEmpty());
    Nuvel breathe(configHome(), {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_EQ(breathe.process().exitCode(), 0);
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
}

TEST_F(AppOnDesktop, BreatheStartsNuvelWhenNoneRuns)
{
    Nuvel nuvel(configHome(), {"--breathe"});
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
    EXPECT_EQ(nuvel.process().state(), QProcess::Running);
}

TEST_F(AppOnDesktop, TerminationQuitsCleanly)
{
    Nuvel nuvel(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    signalProcess(nuvel.process(), SIGTERM);
    ASSERT_TRUE(nuvel.process().waitForFinished(5000));
    EXPECT_EQ(nuvel.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nuvel.process().exitCode(), 0);
}

// The panel asks for a title bar with close and move only; openbox still draws its
// minimise button, so a minimised panel must come back with the shortcut and with
// `nuvel --breathe`, in the place it was, as the active window.
TEST_F(AppOnDesktop, AMinimisedPanelComesBackWhereItWas)
{
    Nuvel nuvel(configHome());
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    // The shortcut is grabbed shortly after the tray item shows: press until it answers.
    ASSERT_TRUE(eventually([] {
        run("xdotool", {"key", "super+y"});
        return visibleWindows("Nuvel").size() == 1;
    }));
    const QString panel = visibleWindows("Nuvel").front();
    EXPECT_TRUE(
        run("xprop", {"-id", panel, "_MOTIF_WM_HINTS"}).contains("0x3, 0x24, 0xa, 0x0, 0x0"))
        << "flags: functions and decorations; functions: move and close; decorations: border "
           "and title";
    const auto position = [&] { return run("xdotool", {"getwindowgeometry", panel}); };
    // Where the window manager has settled it: the same place in two readings with a
    // round trip through the manager between them.
    QString where;
    ASSERT_TRUE(eventually([&] {
        const QString before = position();
        if (!windowManagerCaughtUp())
            return false;
        where = position();
        return where == before;
    }));

    run("xdotool", {"windowminimize", panel});
    ASSERT_TRUE(eventually([] { return visibleWindows("Nuvel").isEmpty(); }));
    run("xdotool", {"key", "super+y"});
    EXPECT_TRUE(eventually([&] { return visibleWindows("Nuvel") == QStringList{panel}; }));
    EXPECT_TRUE(eventually([&] { return run("xdotool", {"getactivewindow"}).trimmed() == panel; }));
    // Openbox animates the restore: the frame travels from where the icon would be.
    QString now;
    EXPECT_TRUE(eventually([&] { return (now = position()) == where; }))
        << now.toStdString() << " against " << where.toStdString();
}
