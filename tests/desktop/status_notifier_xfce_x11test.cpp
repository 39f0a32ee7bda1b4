// The tray item in a real StatusNotifierItem host: xfce4-panel's notification area on a
// private X display of the test's own, with the panel's watcher on a private bus. What a
// panel cannot be made to do on demand stays in status_notifier_x11test.cpp against the
// stand-in watcher.
#include "support/ImageDifference.h"
#include "support/ItemMenu.h"
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"
#include "support/XfcePanelDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Set NUVEL_TRAY_MENU_SHOTS to a folder to keep pictures of the menu.
void keep(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("NUVEL_TRAY_MENU_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        shot.save(QDir(folder).filePath(name));
}

void writeLanguage(const QString &configHome, const QString &language)
{
    QDir().mkpath(configHome + "/nuvel");
    QFile file(configHome + "/nuvel/nuvel.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nnuvel.language=" + language.toUtf8() + "\n");
}

struct MenuCase {
    const char *language;
    QStringList labels;
    const char *inhale;
};

void PrintTo(const MenuCase &c, std::ostream *out)
{
    *out << c.language;
}

class XfcePanelMenu : public ::testing::TestWithParam<MenuCase> {};

} // namespace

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

// The panel draws the item's menu from what the item offers over the bus; a right click
// shows it, and its first item starts a breath.
TEST_P(XfcePanelMenu, ARightClickShowsTheMenuAndBreatheStartsABreath)
{
    if (!XfcePanelDesktop::installed())
        GTEST_SKIP() << "xfce4-panel, xfconf, Xvfb, openbox, xdotool or imagemagick is missing";
    const MenuCase &c = GetParam();
    XfcePanelDesktop desktop;
    ASSERT_TRUE(desktop.start()) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    const QRect strip(0, 0, 1280, desktop.workAreaTop());
    const QImage empty = desktop.grab();

    QTemporaryDir home;
    const QString config = home.filePath("config");
    writeLanguage(config, QString::fromLatin1(c.language));
    Nuvel nuvel(desktop.session(desktopEnvironment(config)), QStringList{});
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
    const Item item(registeredItems(bus).front(), bus);

    // What the panel reads: the items, and the shortcut Nuvel holds on this display.
    const ItemMenu menu(registeredItems(bus).front(), bus);
    EXPECT_EQ(menu.path(), "/MenuBar");
    EXPECT_TRUE(eventually([&] { return menu.firstShortcut().size() == 1; }));
    EXPECT_EQ(menu.labels(), c.labels);
    EXPECT_EQ(menu.firstShortcut(), (QList<QStringList>{{"Super", "Y"}}));

    QRect icon;
    ASSERT_TRUE(eventually([&] {
        icon = changedArea(empty, desktop.grab(), strip);
        return !icon.isEmpty();
    }));
    const QImage resting = desktop.grab();

    // A right click: the panel's menu opens below the panel, and nothing of Nuvel's.
    desktop.click(icon.center(), 3);
    const QRect below(0, strip.bottom() + 1, 1280, 800 - strip.height());
    QRect shown;
    ASSERT_TRUE(eventually([&] {
        const QRect now = changedArea(resting, desktop.grab(), below);
        const bool settled = !now.isEmpty() && now == shown;
        shown = now;
        return settled;
    }));
    EXPECT_TRUE(desktop.visibleWindows("Nuvel").isEmpty());
    EXPECT_LE(shown.top(), strip.bottom() + 12);
    EXPECT_LE(shown.left(), icon.center().x() + 4);
    const QImage open = desktop.grab();
    keep(open.copy(QRect(0, 0, std::max(shown.right() + 40, 240), shown.bottom() + 24)),
         QStringLiteral("tray-menu-xfce-%1.png").arg(c.language));

    // Four lines of text and a separator, in the order the item gave them.
    const QList<QRect> bands = inkBands(open, shown.adjusted(4, 4, -4, -4));
    QList<QRect> lines;
    for (const QRect &band : bands)
        if (band.height() > 4)
            lines << band;
    ASSERT_EQ(lines.size(), 4) << bands.size();
    EXPECT_EQ(bands.size(), 5);

    // Breathe: the item's label becomes the breath's first phase.
    desktop.click(lines.front().center());
    EXPECT_TRUE(eventually([&] { return item.toolTipTitle() == QString::fromUtf8(c.inhale); }));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, XfcePanelMenu,
    ::testing::Values(
        MenuCase{"en", {"Breathe", "Open Nuvel", "Settings…", "---", "Quit"}, "Inhale"},
        MenuCase{"zh", {"开始呼吸", "打开澄息", "设置…", "---", "退出"}, "吸气"}),
    [](const auto &info) { return std::string(info.param.language); });

// A middle click is the item's secondary action: it starts a breath.
TEST(XfcePanelTray, AMiddleClickStartsABreath)
{
    if (!XfcePanelDesktop::installed())
        GTEST_SKIP() << "xfce4-panel, xfconf, Xvfb, openbox, xdotool or imagemagick is missing";
    XfcePanelDesktop desktop;
    ASSERT_TRUE(desktop.start()) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    const QRect strip(0, 0, 1280, desktop.workAreaTop());
    const QImage empty = desktop.grab();
    QTemporaryDir home;
    Nuvel nuvel(desktop.session(desktopEnvironment(home.filePath("config"))), QStringList{});
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
    const Item item(registeredItems(bus).front(), bus);
    QRect icon;
    ASSERT_TRUE(eventually([&] {
        icon = changedArea(empty, desktop.grab(), strip);
        return !icon.isEmpty();
    }));
    desktop.click(icon.center(), 2);
    EXPECT_TRUE(eventually([&] { return item.toolTipTitle() == "Inhale"; }));
    EXPECT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }));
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
