// Nuvel on a real Wayland desktop with a tray: sway (headless) with waybar's tray module as
// the StatusNotifierItem host, and a breath started the way a sway user binds it, with
// `bindsym Mod4+y exec nuvel --breathe` and Super+Y typed on sway's seat.
#include "support/NuvelProcess.h"
#include "support/StandInWatcher.h"
#include "support/SwayDesktop.h"

#include <gtest/gtest.h>

using namespace apptest;

TEST(SwayWithWaybar, WaybarShowsTheItemAndSwaysKeyBindingStartsABreath)
{
    if (!SwayDesktop::installed())
        GTEST_SKIP() << "sway, waybar or wtype is missing";
    SwayDesktop desktop;
    const QString nuvelProgram = desktop.provide(NUVEL_BINARY);
    ASSERT_TRUE(desktop.start("bindsym Mod4+y exec " + nuvelProgram + " --breathe"))
        << qPrintable(desktop.failure());
    const QDBusConnection bus = desktop.bus().connection();
    // The watcher is waybar's own.
    EXPECT_TRUE(desktop.bus()
                    .ownerCommand(QStringLiteral("org.kde.StatusNotifierWatcher"))
                    .contains(QStringLiteral("waybar")));

    auto nuvel = std::make_unique<Nuvel>(desktop.session(desktopEnvironment(desktop.configHome())),
                                         QStringList{}, desktop.user().command({nuvelProgram}));
    ASSERT_TRUE(eventually([&] { return registeredItems(bus).size() == 1; }));
    const Item item(registeredItems(bus).front(), bus);
    EXPECT_EQ(item.toolTipTitle(), "Nuvel");
    EXPECT_TRUE(drawn(item.icon()));

    // Super+Y through a virtual keyboard: sway runs the binding, the new process hands the
    // breath to the running one and exits.
    ASSERT_TRUE(desktop.type({"-M", "logo", "y", "-m", "logo"}));
    EXPECT_TRUE(eventually([&] { return item.toolTipTitle() == "Inhale"; }));
    EXPECT_EQ(nuvel->process().state(), QProcess::Running);

    // Quitting takes the item out of the bar.
    nuvel.reset();
    EXPECT_TRUE(eventually([&] { return registeredItems(bus).isEmpty(); }));
}
