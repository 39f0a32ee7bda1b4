// The real nuvel program in a Wayland session: a headless weston compositor, the
// stand-in desktop portal for global shortcuts and the stand-in tray watcher on the
// private session bus. Nuvel draws natively on Wayland and takes its shortcut from the
// portal, not from X11 grabs.
#include "app_support.h"
#include "support/StandInPortal.h"
#include "support/StandInWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// A headless weston with its own runtime folder, for as long as the object lives.
class Weston {
public:
    static constexpr const char *socket = "wayland-nuvel";

    bool start()
    {
        if (!runtime_.isValid())
            return false;
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(runtime_.filePath("weston.log"));
        process_.start("weston", {"--backend=headless-backend.so", "--no-config",
                                  QStringLiteral("--socket=") + socket, "--idle-time=0"});
        return process_.waitForStarted() &&
               eventually([&] { return QFile::exists(runtime_.filePath(socket)); });
    }
    ~Weston()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }

    // A Nuvel for this session: native Wayland, no X display to fall back on.
    QProcessEnvironment session(const QString &configHome) const
    {
        auto environment = desktopEnvironment(configHome);
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment.insert("WAYLAND_DISPLAY", socket);
        environment.insert("XDG_SESSION_TYPE", "wayland");
        environment.insert("QT_QPA_PLATFORM", "wayland");
        environment.remove("DISPLAY");
        return environment;
    }

private:
    QTemporaryDir runtime_;
    QProcess process_;
};

class WaylandSession : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(weston_.start()) << "weston did not start";
        ASSERT_TRUE(watcher_.ready());
    }
    QProcessEnvironment session() const { return weston_.session(home_.filePath("config")); }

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
