// What Nuvel's floating windows ask of the window manager, read back with xprop as the
// window manager answered it, on a private X server under each window manager that runs
// here: the breath's panel and the tray item's window stay out of the task manager and
// the pager; the panel stays above, on every workspace, and KWin offers no minimising;
// and all of that holds after another window manager takes over during a breath.
#include "support/HostProcess.h"
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"
#include "support/XTools.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

enum class Manager { openbox, xfwm4, kwin };

QString program(Manager manager)
{
    switch (manager) {
    case Manager::openbox:
        return QStringLiteral("openbox");
    case Manager::xfwm4:
        return QStringLiteral("xfwm4");
    case Manager::kwin:
        return QStringLiteral("kwin_x11");
    }
    return {};
}

std::string nameOf(const testing::TestParamInfo<Manager> &info)
{
    return program(info.param).replace(u'_', QString()).toStdString();
}

constexpr const char *allWorkspaces = "_NET_WM_DESKTOP(CARDINAL) = 4294967295";

} // namespace

class WindowManagerTest : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override
    {
        for (const Manager manager : {GetParam(), Manager::openbox})
            if (QStandardPaths::findExecutable(program(manager)).isEmpty())
                GTEST_SKIP() << program(manager).toStdString() << " is not installed";
        const std::optional<QString> display = xtools::startXvfb(
            xvfb_, QStringLiteral("1280x800x24"), home_.filePath(QStringLiteral("xvfb.log")));
        ASSERT_TRUE(display);
        display_ = *display;
        ASSERT_TRUE(watcher_.ready());
    }

    QProcessEnvironment session(QProcessEnvironment environment) const
    {
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XAUTHORITY"));
        return environment;
    }
    QString run(const QString &tool, const QStringList &arguments) const
    {
        return xtools::run(session(QProcessEnvironment::systemEnvironment()), tool, arguments);
    }
    QString supportingCheck() const
    {
        return run(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    }
    QString log() const
    {
        QFile file(home_.filePath(QStringLiteral("wm.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts `manager`, taking over from the one there when `replace`, and waits until it
    // names itself in the root's supporting-window check.
    bool startManager(Manager manager, bool replace)
    {
        const QString before = supportingCheck();
        auto environment = session(QProcessEnvironment::systemEnvironment());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath("wm-config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath("wm-cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath("wm-data"));
        environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
        QStringList command{program(manager)};
        if (manager == Manager::openbox)
            command << QStringLiteral("--sm-disable");
        else if (manager == Manager::xfwm4)
            command << QStringLiteral("--compositor=off") << QStringLiteral("--sm-client-disable");
        if (replace)
            command << QStringLiteral("--replace");
        managers_.push_back(std::make_unique<HostProcess>());
        if (!managers_.back()->start(command, environment, home_.filePath("wm.log")))
            return false;
        return eventually(
            [&] {
                const QString now = supportingCheck();
                return now.contains(QStringLiteral("window id")) && now != before;
            },
            20000);
    }

    // Nuvel in a breath of ten minutes, its tray item in the stand-in tray.
    void breathe()
    {
        QFile settings(home_.filePath(QStringLiteral("config/nuvel/nuvel.conf")));
        QDir().mkpath(home_.filePath(QStringLiteral("config/nuvel")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nnuvel.minutes=10\n");
        settings.close();
        nuvel_ = std::make_unique<Nuvel>(
            session(desktopEnvironment(home_.filePath(QStringLiteral("config")))),
            QStringList{QStringLiteral("--breathe")});
        ASSERT_TRUE(eventually([&] { return watcher_.items().size() == 1; }));
        ASSERT_TRUE(eventually([&] { return !panel().isEmpty(); }));
    }
    // The one mapped window titled "Nuvel" (the panel while the tray item's window is
    // closed); empty when there is not exactly one.
    QString panel() const
    {
        const QStringList found =
            xtools::visibleWindows(session(QProcessEnvironment::systemEnvironment()), "Nuvel");
        return found.size() == 1 ? found.front() : QString();
    }
    QString properties(const QString &window) const
    {
        return run(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE"),
                    QStringLiteral("_NET_WM_DESKTOP"), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    }
    // The panel's properties once they hold all that it asks for, or as they last were.
    QString panelOnceSettled(const QString &window) const
    {
        QString seen;
        eventually(
            [&] {
                seen = properties(window);
                return seen.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
                       seen.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")) &&
                       seen.contains(QStringLiteral("_NET_WM_STATE_ABOVE")) &&
                       seen.contains(QString::fromLatin1(allWorkspaces));
            },
            10000);
        return seen;
    }

    QTemporaryDir home_;
    HostProcess xvfb_;
    QString display_;
    std::vector<std::unique_ptr<HostProcess>> managers_;
    StandInWatcher watcher_;
    std::unique_ptr<Nuvel> nuvel_;
};

TEST_P(WindowManagerTest, ThePanelAndTheTrayWindowStayOutOfTheTaskManager)
{
    ASSERT_TRUE(startManager(GetParam(), false)) << log().toStdString();
    breathe();
    const QString window = panel();
    const QString panelState = panelOnceSettled(window);
    EXPECT_TRUE(panelState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
        << panelState.toStdString();
    EXPECT_TRUE(panelState.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")))
        << panelState.toStdString();
    EXPECT_TRUE(panelState.contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        << panelState.toStdString();
    EXPECT_TRUE(panelState.contains(QString::fromLatin1(allWorkspaces)))
        << panelState.toStdString();
    // What the window manager offers to do with it (openbox offers minimising always).
    // KWin judges it again once the panel has dropped its transient hint after showing.
    if (GetParam() != Manager::openbox) {
        QString actions = panelState;
        EXPECT_TRUE(eventually(
            [&] {
                actions = properties(window);
                return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")) &&
                       !actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"));
            },
            10000))
            << actions.toStdString();
    }

    // The tray item's window beside the panel.
    const Item item(watcher_.items().front());
    ASSERT_TRUE(item.activate(1200, 10));
    QStringList both;
    ASSERT_TRUE(eventually([&] {
        both = xtools::visibleWindows(session(QProcessEnvironment::systemEnvironment()), "Nuvel");
        return both.size() == 2;
    }));
    both.removeAll(window);
    QString trayState;
    EXPECT_TRUE(eventually([&] {
        trayState = properties(both.front());
        return trayState.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
               trayState.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
    })) << trayState.toStdString();
}

TEST_P(WindowManagerTest, AfterAnotherWindowManagerTakesOverThePanelIsStillOnEveryWorkspace)
{
    if (GetParam() == Manager::openbox)
        GTEST_SKIP() << "openbox takes over from the others";
    // openbox, then this one during the breath, then openbox again.
    ASSERT_TRUE(startManager(Manager::openbox, false)) << log().toStdString();
    breathe();
    const QString window = panel();
    ASSERT_FALSE(panelOnceSettled(window).isEmpty());
    for (const Manager next : {GetParam(), Manager::openbox}) {
        SCOPED_TRACE(program(next).toStdString());
        ASSERT_TRUE(startManager(next, true)) << log().toStdString();
        const QString state = panelOnceSettled(window);
        EXPECT_TRUE(state.contains(QString::fromLatin1(allWorkspaces))) << state.toStdString();
        EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
        EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
            << state.toStdString();
        EXPECT_EQ(panel(), window) << "the same panel, still shown";
    }

    // Put on the first workspace alone by hand, the panel asks for every one again when it is
    // presented again (`nuvel --breathe` during the breath).
    run(QStringLiteral("xdotool"),
        {QStringLiteral("set_desktop_for_window"), window, QStringLiteral("0")});
    ASSERT_TRUE(eventually([&] {
        return properties(window).contains(QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 0"));
    }));
    Nuvel again(session(desktopEnvironment(home_.filePath(QStringLiteral("config")))),
                {QStringLiteral("--breathe")});
    ASSERT_TRUE(again.process().waitForFinished(10000));
    const QString state = panelOnceSettled(window);
    EXPECT_TRUE(state.contains(QString::fromLatin1(allWorkspaces))) << state.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest,
                         testing::Values(Manager::openbox, Manager::xfwm4, Manager::kwin), nameOf);
