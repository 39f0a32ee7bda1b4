// The tray item's menu in an XEmbed tray (trayer, on the desktop scripts/with-desktop.sh
// starts): Qt's own menu, shown on a right click; a middle click starts a breath.
#include "support/ImageDifference.h"
#include "support/NuvelProcess.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// "Position: 1200,4 (screen: 0)" and "Geometry: 24x24" of `xdotool getwindowgeometry`.
QRect windowGeometry(const QString &window)
{
    const QStringList lines = run("xdotool", {"getwindowgeometry", window}).split('\n');
    QRect rect;
    for (const QString &line : lines) {
        const QString value = line.section(':', 1).trimmed().section(' ', 0, 0);
        if (line.trimmed().startsWith("Position"))
            rect.moveTopLeft({value.section(',', 0, 0).toInt(), value.section(',', 1).toInt()});
        else if (line.trimmed().startsWith("Geometry"))
            rect.setSize({value.section('x', 0, 0).toInt(), value.section('x', 1).toInt()});
    }
    return rect;
}

// Nuvel's visible windows and where they are.
QList<QRect> nuvelWindows()
{
    QList<QRect> windows;
    const QString found = run("xdotool", {"search", "--onlyvisible", "--classname", "nuvel"});
    for (const QString &window : found.split('\n', Qt::SkipEmptyParts))
        windows << windowGeometry(window);
    return windows;
}

// The tray icon: Nuvel's small window in the tray's strip at the top.
QRect trayIcon()
{
    for (const QRect &window : nuvelWindows())
        if (window.top() < 64 && window.height() <= 64 && window.width() <= 64)
            return window;
    return {};
}

// Nuvel's window the size of a menu of four items, or of `size` when given.
QRect menuWindow(QSize size = {})
{
    for (const QRect &window : nuvelWindows())
        if (size.isValid() ? window.size() == size
                           : window.height() > 64 && window.height() < 300 && window.width() < 400)
            return window;
    return {};
}

void clickAt(const QPoint &point, int button)
{
    run("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "sleep",
                    "0.2", "click", QString::number(button)});
}

QImage grabScreen()
{
    QProcess process;
    process.start("import", {"-window", "root", "png:-"});
    process.waitForFinished(10000);
    return QImage::fromData(process.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// The breath's panel: Nuvel's window in the middle of the screen (the tray window, of the
// same title, hangs under the tray).
bool breathing()
{
    for (const QString &window : visibleWindows("Nuvel"))
        if (windowGeometry(window).contains(QPoint(640, 400)))
            return true;
    return false;
}

} // namespace

TEST(TrayMenuOnXEmbed, ARightClickShowsTheMenuWhoseItemsDoWhatTheySayAndAMiddleClickBreathes)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    QTemporaryDir home;
    Nuvel nuvel(home.filePath("config"));
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    QRect icon;
    ASSERT_TRUE(eventually([&] {
        icon = trayIcon();
        return !icon.isEmpty();
    }));

    // A right click: Qt's menu opens by the pointer, with four lines of text and a separator.
    clickAt(icon.center(), 3);
    QRect menu;
    ASSERT_TRUE(eventually([&] {
        menu = menuWindow();
        return !menu.isEmpty();
    }));
    EXPECT_NEAR(menu.top(), icon.center().y(), 40);
    EXPECT_TRUE(visibleWindows("Nuvel").isEmpty());
    QList<QRect> lines;
    ASSERT_TRUE(eventually([&] {
        lines.clear();
        for (const QRect &band : inkBands(grabScreen(), menu.adjusted(4, 4, -4, -4)))
            if (band.height() > 4)
                lines << band;
        return lines.size() == 4;
    })) << lines.size();

    const auto choose = [&](int line) {
        if (menuWindow(menu.size()).isEmpty()) {
            clickAt(icon.center(), 3);
            if (!eventually([&] { return menuWindow(menu.size()) == menu; }))
                return false;
        }
        clickAt(QPoint(menu.left() + 30, lines.at(line).center().y()), 1);
        return eventually([&] { return menuWindow(menu.size()).isEmpty(); });
    };

    // Open Nuvel: the tray window, under the tray.
    ASSERT_TRUE(choose(1));
    EXPECT_TRUE(eventually([&] { return visibleWindows("Nuvel").size() == 1; }));
    EXPECT_FALSE(breathing());
    // Settings…: the settings window.
    ASSERT_TRUE(choose(2));
    EXPECT_TRUE(eventually([&] { return visibleWindows("Nuvel Settings").size() == 1; }));
    // Breathe: the panel comes up.
    ASSERT_TRUE(choose(0));
    EXPECT_TRUE(eventually(breathing));

    // Quit, the last, ends Nuvel.
    ASSERT_TRUE(choose(3));
    EXPECT_TRUE(nuvel.process().waitForFinished(10000));
    EXPECT_EQ(nuvel.process().exitCode(), 0);

    // A middle click starts a breath straight away.
    Nuvel again(home.filePath("config"));
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    ASSERT_TRUE(eventually([&] {
        icon = trayIcon();
        return !icon.isEmpty();
    }));
    clickAt(icon.center(), 2);
    EXPECT_TRUE(eventually(breathing));
    EXPECT_TRUE(menuWindow(menu.size()).isEmpty());
}
