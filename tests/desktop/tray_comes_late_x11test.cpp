// A tray that comes after Nuvel, goes and comes back: the real nuvel program and the real
// trayer on a private X display of the test's own (the shared desktop's tray must stay).
#include "support/NuvelProcess.h"
#include "support/TrayerDesktop.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// At login the panel often starts a few seconds after the programs of the autostart folder.
constexpr int trayDelayMs = 3000;

class TrayComesLate : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TrayerDesktop::installed())
            GTEST_SKIP() << "Xvfb, openbox, trayer, xdotool or xwininfo is missing";
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(desktop_.start(false)) << qPrintable(desktop_.failure());
    }

    std::unique_ptr<Nuvel> launch(const QStringList &arguments = {})
    {
        started_.start();
        return std::make_unique<Nuvel>(
            desktop_.session(desktopEnvironment(home_.filePath("config"))), arguments);
    }
    // The tray starts that long after Nuvel.
    void startTrayLate()
    {
        QThread::msleep(ulong(std::max<qint64>(0, trayDelayMs - started_.elapsed())));
        ASSERT_TRUE(desktop_.startTray()) << qPrintable(desktop_.failure());
    }
    // Clicks on the item apart by more than Qt's double-click interval: each a click of
    // its own.
    void click(const QPoint &point)
    {
        constexpr qint64 apartMs = 500;
        if (sinceClick_.isValid() && sinceClick_.elapsed() < apartMs)
            QThread::msleep(ulong(apartMs - sinceClick_.elapsed()));
        desktop_.click(point);
        sinceClick_.start();
    }
    bool windowShown() const { return desktop_.visibleWindows("Nuvel").size() == 1; }
    // A click on the item opens its window hanging just below the tray.
    void clickOpensTheWindowBelowTheTray()
    {
        const QRect icon = desktop_.nuvelIcon();
        ASSERT_FALSE(icon.isEmpty());
        click(icon.center());
        ASSERT_TRUE(eventually([&] { return windowShown(); }));
        const QRect window = desktop_.geometry(desktop_.visibleWindows("Nuvel").front());
        EXPECT_GE(window.top(), icon.bottom()) << window.top();
        EXPECT_LE(window.top(), TrayerDesktop::trayHeight + 12) << window.top();
        click(icon.center());
        EXPECT_TRUE(eventually([&] { return !windowShown(); }));
    }

    QTemporaryDir home_;
    TrayerDesktop desktop_;
    QElapsedTimer started_;
    QElapsedTimer sinceClick_;
};

} // namespace

TEST_F(TrayComesLate, TheItemGoesIntoATrayThatComesLateAndAgainAfterItRestarts)
{
    const auto nuvel = launch();
    // No tray: the item's window stands alone.
    ASSERT_TRUE(eventually([&] { return windowShown(); }));
    startTrayLate();
    EXPECT_TRUE(eventually([&] { return !desktop_.nuvelIcon().isEmpty(); }));
    // The window Nuvel opened on its own goes once the item has a place.
    EXPECT_TRUE(eventually([&] { return !windowShown(); }));
    clickOpensTheWindowBelowTheTray();

    // The tray crashes: the item waits for the next one, and no window comes meanwhile.
    ASSERT_TRUE(desktop_.killTray()) << qPrintable(desktop_.failure());
    QThread::msleep(1000);
    EXPECT_FALSE(windowShown());
    ASSERT_TRUE(desktop_.startTray()) << qPrintable(desktop_.failure());
    EXPECT_TRUE(eventually([&] { return !desktop_.nuvelIcon().isEmpty(); }));
    clickOpensTheWindowBelowTheTray();
    EXPECT_EQ(nuvel->process().state(), QProcess::Running);
}

// A window the user has taken over (asked for again, or used) stays when the tray comes;
// once closed, the item opens the usual one under it.
TEST_F(TrayComesLate, AWindowTheUserTookStaysWhenTheTrayComes)
{
    const struct {
        const char *what;
        std::function<void()> take;
    } cases[] = {
        {"nuvel started again",
         [this] {
             Nuvel again(desktop_.session(desktopEnvironment(home_.filePath("config"))), {});
             ASSERT_TRUE(again.process().waitForFinished(10000));
         }},
        {"a click in the window",
         [this] {
             const QRect window = desktop_.geometry(desktop_.visibleWindows("Nuvel").front());
             // The window's margin: nothing there answers a click.
             click(window.topLeft() + QPoint(5, 5));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto nuvel = launch();
        ASSERT_TRUE(eventually([&] { return windowShown(); }));
        c.take();
        startTrayLate();
        ASSERT_TRUE(eventually([&] { return !desktop_.nuvelIcon().isEmpty(); }));
        QThread::msleep(1000);
        EXPECT_TRUE(windowShown());
        // The item's click closes it, and the next click opens it under the item.
        click(desktop_.nuvelIcon().center());
        EXPECT_TRUE(eventually([&] { return !windowShown(); }));
        clickOpensTheWindowBelowTheTray();
        nuvel.reset();
        ASSERT_TRUE(desktop_.killTray()) << qPrintable(desktop_.failure());
    }
}
