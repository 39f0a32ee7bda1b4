// The tray item on desktops that show StatusNotifierItems instead of embedding XEmbed
// icons (KDE; GNOME with the AppIndicator extension): the real nuvel program against a
// stand-in watcher on the private session bus, read back the way a panel reads it.
#include "app/tray/MenuWindow.h"
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"
#include "support/XTools.h"

#include <QDBusConnectionInterface>
#include <QList>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace apptest;

TEST(StatusNotifierTray, NuvelShowsItsImageAndLabelToAWatcherAndOpensFromIt)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    StandInWatcher watcher;
    ASSERT_TRUE(watcher.ready());
    QTemporaryDir home;
    auto nuvel = std::make_unique<Nuvel>(home.filePath("config"));
    ASSERT_TRUE(eventually([&] { return watcher.items().size() == 1; }));
    const Item item(watcher.items().front());

    EXPECT_EQ(item.property("Status").toString(), "Active");
    EXPECT_EQ(item.property("Category").toString(), "ApplicationStatus");
    EXPECT_FALSE(item.property("Id").toString().isEmpty());
    EXPECT_EQ(item.toolTipTitle(), "Nuvel");
    const std::vector<Item::Image> resting = item.icon();
    EXPECT_TRUE(drawn(resting));
    // Offered at every size a panel commonly shows, so the host scales none of them.
    QList<QSize> sizes;
    for (const Item::Image &image : resting)
        sizes.append(QSize(image.width, image.height));
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}));
    // Shown once: not also embedded in the XEmbed tray.
    EXPECT_FALSE(trayHoldsNuvel());

    // A click on the item opens the menu-bar window; a second click closes it.
    ASSERT_TRUE(item.activate());
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
    ASSERT_TRUE(item.activate());
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").isEmpty(); }));
    // Where the panel says where the click was, the window hangs right under that point.
    // (A click right after the window went away is the click that took it away: the
    // window waits that long before it opens again.)
    QTest::qWait(int(MenuWindow::reopenGuardMs) + 50);
    ASSERT_TRUE(item.activate(700, 10));
    ASSERT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
    const QRect window =
        xtools::geometry(QProcessEnvironment::systemEnvironment(), visibleWindows("Nuvel").front());
    EXPECT_NEAR(window.center().x(), 700, 2);
    EXPECT_GE(window.top(), 10);
    EXPECT_LE(window.top(), 40);
    ASSERT_TRUE(item.activate(700, 10));
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").isEmpty(); }));

    // The image and the label follow the breath.
    Nuvel breathe(home.filePath("config"), {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_TRUE(eventually([&] { return item.toolTipTitle() == "Inhale"; }));
    const std::vector<Item::Image> inhaling = item.icon();
    EXPECT_TRUE(drawn(inhaling));
    ASSERT_FALSE(resting.empty());
    ASSERT_FALSE(inhaling.empty());
    EXPECT_NE(resting.front().argb, inhaling.front().argb);

    // Quitting takes the item off the panel.
    nuvel.reset();
    EXPECT_TRUE(eventually([&] { return watcher.items().isEmpty(); }));
}

// A watcher that takes the name over from another without a moment between them (as a
// panel restarting with --replace does) hears of the item too.
TEST(StatusNotifierTray, AWatcherThatTakesTheNameOverHearsOfTheItem)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    const QString name = QStringLiteral("org.kde.StatusNotifierWatcher");
    auto first = std::make_unique<StandInWatcher>();
    ASSERT_TRUE(first->ready());
    QTemporaryDir home;
    Nuvel nuvel(home.filePath("config"));
    ASSERT_TRUE(eventually([&] { return first->items().size() == 1; }));
    const QString firstOwner = QDBusConnection::sessionBus().interface()->serviceOwner(name);

    StandInWatcher second({"--replace"});
    ASSERT_TRUE(second.ready());
    ASSERT_NE(QDBusConnection::sessionBus().interface()->serviceOwner(name).value(), firstOwner);
    EXPECT_TRUE(eventually([&] { return second.items().size() == 1; }));
    EXPECT_FALSE(trayHoldsNuvel());
}

// The item ends up in whichever tray there is: the XEmbed tray while the watcher has no
// host, the host's panel once one registers, the XEmbed tray again when the watcher goes,
// and a new watcher's host when one comes. No window opens on the way.
TEST(StatusNotifierTray, TheItemMovesToWhicheverTrayThereIs)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    StandInWatcher watcher({"--host-later"});
    ASSERT_TRUE(watcher.ready());
    QTemporaryDir home;
    Nuvel nuvel(home.filePath("config"));
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    EXPECT_TRUE(watcher.items().isEmpty());

    watcher.registerHost();
    EXPECT_TRUE(eventually([&] { return watcher.items().size() == 1 && !trayHoldsNuvel(); }));

    watcher.stop();
    EXPECT_TRUE(eventually(trayHoldsNuvel));

    StandInWatcher another;
    ASSERT_TRUE(another.ready());
    EXPECT_TRUE(eventually([&] { return another.items().size() == 1 && !trayHoldsNuvel(); }));
    EXPECT_TRUE(visibleWindows("Nuvel").isEmpty());
    EXPECT_EQ(nuvel.process().state(), QProcess::Running);
}
