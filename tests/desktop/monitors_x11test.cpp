// Nuvel's windows on a desktop of two monitors with a panel on each, under each window
// manager that runs here: the tray item's window keeps clear of the panels, the window at
// launch opens where the pointer is, and the breath's panel is centred on that monitor
// every time. xfwm4 takes its monitors from RandR's outputs, and this desktop's right
// monitor has none: xfwm4 keeps every window on the left one, so there only the left
// monitor is tried.
#include "app/tray/MenuWindow.h"
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"
#include "support/TwoMonitorDesktop.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace apptest;
using Manager = TwoMonitorDesktop::WindowManager;

namespace {

std::string describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

} // namespace

class Monitors : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override
    {
        if (!TwoMonitorDesktop::installed(GetParam()))
            GTEST_SKIP() << TwoMonitorDesktop::name(GetParam()) << " is not installed";
        ASSERT_TRUE(desktop_.start(GetParam())) << desktop_.failure().toStdString();
    }

    std::unique_ptr<Nuvel> start(const QStringList &arguments = {})
    {
        return std::make_unique<Nuvel>(
            desktop_.session(desktopEnvironment(home_.filePath(QStringLiteral("config")))),
            arguments);
    }
    // The one window of Nuvel's titled so, once it is there.
    QString window(const QString &title = QStringLiteral("Nuvel"))
    {
        QStringList found;
        eventually([&] {
            found = desktop_.visibleWindows(title);
            return found.size() == 1;
        });
        return found.size() == 1 ? found.front() : QString();
    }

    // Whether the window manager lets windows onto the monitor of `free`.
    bool reachable(const QRect &free) const
    {
        return GetParam() != Manager::xfwm4 || free == TwoMonitorDesktop::leftFree();
    }

    TwoMonitorDesktop desktop_;
    QTemporaryDir home_;
};

TEST_P(Monitors, TheTrayItemsWindowKeepsClearOfThePanelOnTheMonitorOfTheClick)
{
    StandInWatcher watcher;
    ASSERT_TRUE(watcher.ready());
    auto nuvel = start();
    ASSERT_TRUE(eventually([&] { return watcher.items().size() == 1; }));
    const Item item(watcher.items().front());

    const struct {
        const char *what;
        QPoint click;
        QRect free;
    } cases[] = {
        {"the right monitor's top panel", {2400, 10}, TwoMonitorDesktop::rightFree()},
        {"the left monitor's bottom panel", {600, 790}, TwoMonitorDesktop::leftFree()},
        {"the left monitor by its edge", {1275, 790}, TwoMonitorDesktop::leftFree()},
        {"the right monitor by its edge", {1285, 5}, TwoMonitorDesktop::rightFree()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!reachable(c.free))
            continue;
        desktop_.movePointer(c.click);
        ASSERT_TRUE(item.activate(c.click.x(), c.click.y()));
        const QString shown = window();
        ASSERT_FALSE(shown.isEmpty());
        const QRect frame = desktop_.frame(shown);
        EXPECT_TRUE(c.free.contains(frame)) << describe(frame) << " in " << describe(c.free);
        // Under (or over) the click, as near to it as the monitor's edge lets it be.
        const int half = frame.width() / 2;
        EXPECT_NEAR(frame.center().x(),
                    std::clamp(c.click.x(), c.free.left() + half, c.free.right() - half), 3)
            << describe(frame);
        ASSERT_TRUE(item.activate(c.click.x(), c.click.y()));
        ASSERT_TRUE(eventually([&] { return desktop_.visibleWindows("Nuvel").isEmpty(); }));
        QTest::qWait(int(MenuWindow::reopenGuardMs) + 50);
    }
}

TEST_P(Monitors, WithNoTrayTheWindowAtLaunchOpensOnThePointersMonitor)
{
    if (!reachable(TwoMonitorDesktop::rightFree()))
        GTEST_SKIP() << "the window manager keeps windows off the right monitor";
    // The left monitor is the primary one; the pointer is on the right.
    desktop_.movePointer({1900, 400});
    auto nuvel = start();
    const QString shown = window();
    ASSERT_FALSE(shown.isEmpty());
    const QRect frame = desktop_.frame(shown);
    EXPECT_TRUE(TwoMonitorDesktop::rightFree().contains(frame)) << describe(frame);
}

TEST_P(Monitors, ThePanelIsCentredOnThePointersMonitorAtTheFirstBreathAndEveryLaterOne)
{
    StandInWatcher watcher;
    ASSERT_TRUE(watcher.ready());
    auto nuvel = start();
    ASSERT_TRUE(eventually([&] { return watcher.items().size() == 1; }));
    const struct {
        const char *what;
        QPoint pointer;
        QRect free;
    } breaths[] = {
        {"the first breath", {1900, 400}, TwoMonitorDesktop::rightFree()},
        {"the second", {1900, 400}, TwoMonitorDesktop::rightFree()},
        {"the third, on the other monitor", {300, 200}, TwoMonitorDesktop::leftFree()},
        {"the fourth", {300, 200}, TwoMonitorDesktop::leftFree()},
    };
    for (const auto &b : breaths) {
        SCOPED_TRACE(b.what);
        if (!reachable(b.free))
            continue;
        desktop_.movePointer(b.pointer);
        auto breathe = start({QStringLiteral("--breathe")});
        ASSERT_TRUE(breathe->process().waitForFinished(10000));
        const QString panel = window();
        ASSERT_FALSE(panel.isEmpty());
        // Placed once the window manager has framed it.
        QTest::qWait(500);
        // Its contents centred; the title bar above them.
        const QRect contents = desktop_.geometry(panel);
        const QPoint off = contents.center() - b.free.center();
        EXPECT_LE(std::abs(off.x()), 3) << describe(contents) << " in " << describe(b.free);
        EXPECT_LE(std::abs(off.y()), 3) << describe(contents) << " in " << describe(b.free);
        EXPECT_TRUE(b.free.contains(desktop_.frame(panel))) << describe(desktop_.frame(panel));
        desktop_.run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel,
                      QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(eventually([&] { return desktop_.visibleWindows("Nuvel").isEmpty(); }))
            << "the breath did not end";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Monitors,
                         ::testing::Values(Manager::openbox, Manager::kwin, Manager::xfwm4),
                         [](const ::testing::TestParamInfo<Manager> &info) {
                             return std::string(TwoMonitorDesktop::name(info.param)) == "kwin_x11"
                                        ? std::string("kwin")
                                        : std::string(TwoMonitorDesktop::name(info.param));
                         });
