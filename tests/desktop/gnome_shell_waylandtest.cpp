// Nuvel in a real GNOME Shell on Wayland: Debian's gnome-shell, headless, with and without
// the AppIndicator extension, clicked through mutter's remote-desktop pointer. In a Wayland
// session Nuvel runs on XWayland, where the shell keeps its panel above other windows,
// centred, and lets `nuvel --breathe` bring it forward; the top-bar item opens Nuvel's
// window under the item. Set NUVEL_GNOME_SHOTS to a folder to keep the screenshots.
#include "support/GnomeShellDesktop.h"
#include "support/HostProcess.h"
#include "support/ImageDifference.h"
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"
#include "support/WatcherProperties.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

const char *const skipped = "gnome-shell, XWayland, gnome-screenshot, weston-terminal or the X "
                            "tools are not installed (scripts/deps.sh test installs them)";

double lightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return sum / (double(area.width()) * area.height());
}

void keep(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("NUVEL_GNOME_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        shot.save(QDir(folder).filePath(name));
}

void writeTheme(const QString &configHome, const char *theme)
{
    QDir().mkpath(configHome + "/nuvel");
    QFile file(configHome + "/nuvel/nuvel.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[General]\nnuvel.theme=") + theme + "\n");
}

class GnomeShellTest : public ::testing::TestWithParam<const char *> {};

// The right half of the bar, where status items go (the clock in the middle moves on).
QRect statusAreaOf(int topBar)
{
    return QRect(GnomeShellDesktop::screen.width() / 2 + 100, 0,
                 GnomeShellDesktop::screen.width() / 2 - 100, topBar);
}

// The bar once the remote-desktop session's own indicator, which comes first, is there and
// has stopped moving.
QImage settledBar(GnomeShellDesktop &desktop, const QRect &statusArea)
{
    const QImage bare = desktop.grab();
    if (bare.isNull() || !desktop.startInput())
        return {};
    QImage empty = bare;
    const bool settled = eventually([&] {
        const QImage now = desktop.grab();
        const bool still = !changedArea(bare, now, statusArea).isEmpty() &&
                           changedArea(empty, now, statusArea).isEmpty();
        empty = now;
        return still;
    });
    return settled ? empty : QImage();
}

struct MenuCase {
    const char *language;
    const char *inhale;
};

void PrintTo(const MenuCase &c, std::ostream *out)
{
    *out << c.language;
}

class GnomeShellMenu : public ::testing::TestWithParam<MenuCase> {};

} // namespace

TEST_P(GnomeShellTest, TheItemOpensTheWindowBesideItAndThePanelFloatsCentredAndComesForward)
{
    if (!GnomeShellDesktop::installed(true))
        GTEST_SKIP() << skipped;
    const QString theme = QString::fromLatin1(GetParam());
    GnomeShellDesktop desktop;
    ASSERT_TRUE(desktop.start(true)) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    const int topBar = desktop.topBarBottom();
    // The right half of the bar, where status items go (the clock in the middle moves on).
    const QRect statusArea(GnomeShellDesktop::screen.width() / 2 + 100, 0,
                           GnomeShellDesktop::screen.width() / 2 - 100, topBar);
    // The remote-desktop session puts its own indicator in the top bar: it comes first,
    // and the bar is taken as empty once the indicator is there and has stopped moving.
    const QImage bare = desktop.grab();
    ASSERT_FALSE(bare.isNull());
    ASSERT_TRUE(desktop.startInput());
    QImage empty = bare;
    ASSERT_TRUE(eventually([&] {
        const QImage now = desktop.grab();
        const bool settled = !changedArea(bare, now, statusArea).isEmpty() &&
                             changedArea(empty, now, statusArea).isEmpty();
        empty = now;
        return settled;
    }));

    QTemporaryDir home;
    const QString config = home.filePath("config");
    writeTheme(config, GetParam());
    auto environment = desktop.session(desktopEnvironment(config));
    environment.insert("XDG_CONFIG_HOME", config); // Nuvel's settings: the test's

    auto nuvel = std::make_unique<Nuvel>(environment, QStringList{});
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
    // Every size a top bar may show, so the shell scales none of them.
    const Item item(registeredItems(bus).front(), bus);
    QList<QSize> sizes;
    for (const Item::Image &image : item.icon())
        sizes.append(QSize(image.width, image.height));
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}))
        << qPrintable(registeredItems(bus).join(u' '));

    // The extension draws the item in the top bar.
    QRect icon;
    ASSERT_TRUE(eventually([&] {
        icon = changedArea(empty, desktop.grab(), statusArea);
        return !icon.isEmpty();
    }));
    EXPECT_LE(icon.width(), 2 * topBar);

    // A double click on it opens Nuvel's window right under the bar, beneath the item: the
    // extension opens the item's menu on a single click, and activates the item on a
    // double one.
    ASSERT_TRUE(desktop.click(icon.center(), 2));
    ASSERT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }));
    const QRect window = desktop.geometry(desktop.visibleWindows("Nuvel").front());
    EXPECT_GE(window.top(), topBar - 1) << window.top();
    EXPECT_LE(window.top(), topBar + 12) << window.top();
    EXPECT_LE(window.left(), icon.center().x());
    EXPECT_GE(window.right(), icon.center().x());
    keep(desktop.grab(), QStringLiteral("gnome-tray-window-en-%1.png").arg(theme));
    // Another double click closes it again.
    ASSERT_TRUE(desktop.click(icon.center(), 2));
    ASSERT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").isEmpty(); }));

    // Another application fills the screen: a native Wayland terminal.
    HostProcess terminal;
    ASSERT_TRUE(terminal.start({"weston-terminal", "--maximized"}, environment,
                               home.filePath("terminal.log")));
    const QRect middle(GnomeShellDesktop::screen.width() / 2 - 20, 600, 40, 40);
    ASSERT_TRUE(eventually([&] { return lightness(desktop.grab(), middle) < 0.1; }, 20000))
        << "the terminal did not come up";

    // The shortcut's command starts a breath: the panel comes up centred in the work area,
    // active.
    Nuvel breathe(environment, {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    ASSERT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }));
    const QString panelId = desktop.visibleWindows("Nuvel").front();
    const QRect panel = desktop.geometry(panelId);
    EXPECT_NEAR(panel.center().x(), GnomeShellDesktop::screen.width() / 2, 2);
    // Centred as a framed window: the title bar takes a little of the height.
    const int workAreaMiddle = topBar + (GnomeShellDesktop::screen.height() - topBar) / 2;
    EXPECT_NEAR(panel.center().y(), workAreaMiddle, 40);
    EXPECT_TRUE(eventually([&] { return desktop.activeWindow() == panelId; }));

    // A click on the terminal makes it active, yet the panel stays in front of it.
    ASSERT_TRUE(desktop.click({150, 600}));
    ASSERT_TRUE(eventually([&] { return desktop.activeWindow() != panelId; }));
    // The panel's lower band (below the cloud) shows the panel, not the terminal.
    const QRect band(panel.left() + 10, panel.bottom() - 30, panel.width() - 20, 20);
    const QImage over = desktop.grab();
    if (theme == u"light")
        EXPECT_GT(lightness(over, band), 0.6)
            << band.x() << "," << band.y() << " " << band.width() << "x" << band.height() << " of "
            << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    else
        EXPECT_GT(lightness(over, band), 0.1);
    // The title bar, drawn by the shell, is in Nuvel's theme.
    const QRect titleBar(panel.left() + 10, panel.top() - 20, 60, 10);
    if (theme == u"light")
        EXPECT_GT(lightness(over, titleBar), 0.6);
    else
        EXPECT_LT(lightness(over, titleBar), 0.4);
    keep(over, QStringLiteral("gnome-panel-over-window-en-%1.png").arg(theme));

    // The command again brings the running breath's panel forward and makes it active.
    Nuvel again(environment, {"--breathe"});
    ASSERT_TRUE(again.process().waitForFinished(10000));
    EXPECT_TRUE(eventually([&] { return desktop.activeWindow() == panelId; }));
    EXPECT_EQ(desktop.geometry(panelId), panel);
}

INSTANTIATE_TEST_SUITE_P(Themes, GnomeShellTest, ::testing::Values("light", "dark"),
                         [](const auto &info) { return std::string(info.param); });

TEST(GnomeShellWithoutIndicators, TheWindowOpensAtLaunch)
{
    if (!GnomeShellDesktop::installed(false))
        GTEST_SKIP() << skipped;
    GnomeShellDesktop desktop;
    ASSERT_TRUE(desktop.start(false)) << qPrintable(desktop.failure());
    QTemporaryDir home;
    Nuvel nuvel(desktop.session(desktopEnvironment(home.filePath("config"))), {});
    EXPECT_TRUE(eventually([&] { return desktop.visibleWindows("Nuvel").size() == 1; }, 20000));
    // No item is offered: nothing hosts one.
    EXPECT_FALSE(desktop.bus().connection().interface()->isServiceRegistered(
        QStringLiteral("org.kde.StatusNotifierWatcher")));
}

// A single click on the item opens its menu, which the shell draws from what the item
// exports; Breathe there starts a breath.
TEST_P(GnomeShellMenu, ASingleClickOpensTheMenuAndBreatheStartsABreath)
{
    if (!GnomeShellDesktop::installed(true))
        GTEST_SKIP() << skipped;
    const MenuCase &c = GetParam();
    GnomeShellDesktop desktop;
    ASSERT_TRUE(desktop.start(true)) << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    const int topBar = desktop.topBarBottom();
    const QRect statusArea = statusAreaOf(topBar);
    const QImage empty = settledBar(desktop, statusArea);
    ASSERT_FALSE(empty.isNull());

    QTemporaryDir home;
    const QString config = home.filePath("config");
    QDir().mkpath(config + "/nuvel");
    QFile settings(config + "/nuvel/nuvel.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QByteArray("[General]\nnuvel.language=") + c.language + "\n");
    settings.close();
    auto environment = desktop.session(desktopEnvironment(config));
    environment.insert("XDG_CONFIG_HOME", config);
    Nuvel nuvel(environment, QStringList{});
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
    const Item item(registeredItems(bus).front(), bus);
    QRect icon;
    ASSERT_TRUE(eventually([&] {
        icon = changedArea(empty, desktop.grab(), statusArea);
        return !icon.isEmpty();
    }));

    const QRect below(0, topBar + 1, GnomeShellDesktop::screen.width(),
                      GnomeShellDesktop::screen.height() - topBar - 1);
    const QImage closed = desktop.grab();
    // A single click opens the menu under the item, the first one too.
    ASSERT_TRUE(desktop.click(icon.center()));
    QRect shown;
    QImage open;
    ASSERT_TRUE(eventually([&] {
        open = desktop.grab();
        const QRect now = changedArea(closed, open, below);
        const bool settled = !now.isEmpty() && now == shown;
        shown = now;
        return settled;
    }));
    EXPECT_LE(shown.top(), topBar + 12);
    EXPECT_LE(shown.left(), icon.center().x());
    EXPECT_GE(shown.right(), icon.center().x());
    keep(open, QStringLiteral("gnome-menu-%1.png").arg(c.language));
    const QString shots = qEnvironmentVariable("NUVEL_TRAY_MENU_SHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots)) {
        const QRect crop(std::max(0, shown.left() - 40), 0,
                         std::min(GnomeShellDesktop::screen.width(), shown.right() + 40) -
                             std::max(0, shown.left() - 40),
                         shown.bottom() + 24);
        open.copy(crop).save(
            QDir(shots).filePath(QStringLiteral("tray-menu-gnome-%1.png").arg(c.language)));
    }

    // Four lines of text; the first is Breathe. (Clear of the rounded corners and the
    // shadow.)
    QList<QRect> lines;
    for (const QRect &band :
         inkBands(open, shown.adjusted(shown.width() / 6, 16, -shown.width() / 6, -16)))
        if (band.height() > 4)
            lines << band;
    ASSERT_EQ(lines.size(), 4);
    ASSERT_TRUE(desktop.clickFromLast(lines.front().center()));
    EXPECT_TRUE(eventually([&] { return item.toolTipTitle() == QString::fromUtf8(c.inhale); }));
}

INSTANTIATE_TEST_SUITE_P(Languages, GnomeShellMenu,
                         ::testing::Values(MenuCase{"en", "Inhale"}, MenuCase{"zh", "吸气"}),
                         [](const auto &info) { return std::string(info.param.language); });
