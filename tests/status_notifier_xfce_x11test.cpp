// The tray item in a real StatusNotifierItem host: xfce4-panel's notification area on a
// private X display of the test's own, with the panel's watcher on a private bus. What a
// panel cannot be made to do on demand stays in status_notifier_x11test.cpp against the
// stand-in watcher.
#include "app_support.h"
#include "support/ImageDifference.h"
#include "support/StandInWatcher.h"
#include "support/XfcePanelDesktop.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

TEST(XfcePanelTray, ThePanelShowsNuvelsItemFollowsTheBreathAndOpensTheWindowFromIt)
{
    if (!XfcePanelDesktop::installed())
        GTEST_SKIP() << "xfce4-panel, xfconf, Xvfb, openbox, xdotool or imagemagick is missing";
    XfcePanelDesktop desktop;
    ASSERT_TRUE(desktop.start()) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    // The watcher is the panel's own: its systray plugin, run by the panel's plugin wrapper.
    EXPECT_TRUE(desktop.bus()
                    .ownerCommand(QStringLiteral("org.kde.StatusNotifierWatcher"))
                    .contains(QStringLiteral("libsystray")));
    const QRect strip(0, 0, 1280, desktop.workAreaTop());
    const QImage empty = desktop.grab();
    ASSERT_FALSE(empty.isNull());

    QTemporaryDir home;
    const QString config = home.filePath("config");
    auto nuvel =
        std::make_unique<Nuvel>(desktop.session(desktopEnvironment(config)), QStringList{});
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
    const Item item(registeredItems(bus).front(), bus);
    EXPECT_EQ(item.toolTipTitle(), "Nuvel");

    // The panel draws the item: a small patch of the strip changes, and only there.
    QRect icon;
    ASSERT_TRUE(eventually([&] {
        icon = changedArea(empty, desktop.grab(), strip);
        return !icon.isEmpty();
    }));
    EXPECT_LE(icon.height(), strip.height());
    EXPECT_LE(icon.width(), 4 * strip.height());
    // The panel takes XEmbed icons too: Nuvel is there once, as its StatusNotifierItem.
    EXPECT_FALSE(desktop.holdsWindowOfClass("nuvel"));

    // A click on it opens Nuvel's window hanging just below the panel, under the item; a
    // second click closes it.
    desktop.click(icon.center());
    ASSERT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }));
    const QRect window = desktop.geometry(desktop.visibleWindows("Nuvel").front());
    EXPECT_GE(window.top(), strip.bottom()) << window.top();
    EXPECT_LE(window.top(), strip.bottom() + 12) << window.top();
    EXPECT_LE(window.left(), icon.center().x());
    EXPECT_GE(window.right(), icon.center().x());
    desktop.click(icon.center());
    EXPECT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").isEmpty(); }));
    desktop.movePointer({640, 600}); // no tool tip over the item

    // A breath changes the item's label, and the panel redraws it.
    const QImage resting = desktop.grab().copy(icon);
    Nuvel breathe(desktop.session(desktopEnvironment(config)), {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_EQ(breathe.process().exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return item.toolTipTitle() == "Inhale"; }));
    EXPECT_TRUE(eventually([&] { return desktop.grab().copy(icon) != resting; }));

    // Quitting takes the item off the panel.
    nuvel.reset();
    EXPECT_TRUE(eventually([&] { return registeredItems(bus).isEmpty(); }));
    EXPECT_TRUE(eventually([&] { return changedArea(empty, desktop.grab(), strip).isEmpty(); }));
}

// At login the panel may start after Nuvel, and a panel restarts now and then: the item
// is in the panel that comes, and opens its window from there; the window Nuvel opened
// while there was none goes, and none opens while the panel is away.
TEST(XfcePanelTray, APanelThatStartsLateOrRestartsGetsTheItem)
{
    if (!XfcePanelDesktop::installed())
        GTEST_SKIP() << "xfce4-panel, xfconf, Xvfb, openbox, xdotool or imagemagick is missing";
    XfcePanelDesktop desktop;
    ASSERT_TRUE(desktop.start()) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    const QRect strip(0, 0, 1280, desktop.workAreaTop());
    // The panel as it is without Nuvel, to find the item in it by.
    const QImage empty = desktop.grab();
    ASSERT_FALSE(empty.isNull());
    ASSERT_TRUE(desktop.killPanel()) << qPrintable(desktop.failure());

    QTemporaryDir home;
    QElapsedTimer started;
    started.start();
    Nuvel nuvel(desktop.session(desktopEnvironment(home.filePath("config"))), {});
    ASSERT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }));
    QThread::msleep(ulong(std::max<qint64>(0, 3000 - started.elapsed())));

    for (const char *start : {"late", "after a crash"}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(desktop.startPanel()) << qPrintable(desktop.failure());
        EXPECT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
        EXPECT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").isEmpty(); }));
        QRect icon;
        ASSERT_TRUE(eventually([&] {
            icon = changedArea(empty, desktop.grab(), strip);
            return !icon.isEmpty();
        }));
        // There once, as its StatusNotifierItem.
        EXPECT_FALSE(desktop.holdsWindowOfClass("nuvel"));
        desktop.click(icon.center());
        ASSERT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }));
        const QRect window = desktop.geometry(desktop.visibleWindows("Nuvel").front());
        EXPECT_GE(window.top(), strip.bottom()) << window.top();
        EXPECT_LE(window.top(), strip.bottom() + 12) << window.top();
        QThread::msleep(500); // not a double click
        desktop.click(icon.center());
        EXPECT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").isEmpty(); }));

        ASSERT_TRUE(desktop.killPanel()) << qPrintable(desktop.failure());
        QThread::msleep(1000);
        EXPECT_TRUE(desktop.visibleWindows("Nuvel").isEmpty());
    }
    EXPECT_EQ(nuvel.process().state(), QProcess::Running);
}
