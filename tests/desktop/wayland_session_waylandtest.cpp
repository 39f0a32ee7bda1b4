// The real nuvel program in a Wayland session: a headless weston compositor, the
// stand-in desktop portal for global shortcuts and the stand-in tray watcher on the
// private session bus. Nuvel draws natively on Wayland and takes its shortcut from the
// portal, not from X11 grabs.
#include "support/NuvelProcess.h"
#include "support/StandInPortal.h"
#include "support/StandInWatcher.h"
#include "support/Weston.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

class WaylandSession : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(weston_.start()) << "weston did not start";
        ASSERT_TRUE(watcher_.ready());
    }
    // A Nuvel for this session: native Wayland, no X display to fall back on.
    QProcessEnvironment session() const
    {
        auto environment = weston_.client(desktopEnvironment(home_.filePath("config")));
        environment.insert("XDG_SESSION_TYPE", "wayland");
        return environment;
    }

    // The one tray item, once Nuvel has registered it.
    std::optional<Item> trayItem()
    {
        if (!eventually([&] { return watcher_.items().size() == 1; }))
            return std::nullopt;
        return Item(watcher_.items().front());
    }

    QTemporaryDir home_;
    Weston weston_;
    StandInWatcher watcher_;
};

} // namespace

TEST_F(WaylandSession, TheShortcutComesFromThePortalAndStartsABreath)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.start());
    Nuvel nuvel(session(), {});
    const std::optional<Item> item = trayItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->toolTipTitle(), "Nuvel");

    // The stored default, Command-Y, bound in one portal session.
    ASSERT_TRUE(eventually([&] { return portal.sessions().size() == 1; }));
    const QString session = portal.sessions().front();
    EXPECT_TRUE(eventually(
        [&] { return portal.calls().contains("BindShortcuts " + session + " nuve-1=LOGO+y"); }));

    portal.activate(session, "nuve-1");
    EXPECT_TRUE(eventually([&] { return item->toolTipTitle() == "Inhale"; }));
    EXPECT_EQ(nuvel.process().state(), QProcess::Running);
}

TEST_F(WaylandSession, WithoutAPortalNuvelRunsOnAndBreatheStillWorks)
{
    Nuvel nuvel(session(), {});
    const std::optional<Item> item = trayItem();
    ASSERT_TRUE(item);

    Nuvel breathe(session(), {"--breathe"});
    ASSERT_TRUE(breathe.process().waitForFinished(10000));
    EXPECT_EQ(breathe.process().exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return item->toolTipTitle() == "Inhale"; }));
    EXPECT_EQ(nuvel.process().state(), QProcess::Running);
}
