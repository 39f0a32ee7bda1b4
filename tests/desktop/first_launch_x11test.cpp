// The first launch of the real program on a desktop with a tray (scripts/with-desktop.sh):
// through dunst on the test's own bus, a notification says where Nuvel is and which key
// starts a breath; with no notification server the tray window opens instead. Either way
// only the first launch does it.
#include "support/HostProcess.h"
#include "support/NuvelProcess.h"
#include "support/TextFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

bool notificationServer()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications"));
}

// Long enough for a launch to have placed its item and said whatever it says.
constexpr int quietMs = 5000;

} // namespace

TEST(FirstLaunch, ANotificationSaysWhereNuvelIsAndWhichKeyStartsABreath)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    ASSERT_FALSE(notificationServer()) << "the test's bus has a server of its own already";
    QTemporaryDir home;
    // dunst runs this for each notification it shows: the summary and the body, a line each.
    const QString shown = home.filePath("shown.txt");
    const QString record = home.filePath("record.sh");
    ASSERT_TRUE(writeText(
        record, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$2\" \"$3\" >> '" + shown.toUtf8() + "'\n",
        true));
    ASSERT_TRUE(writeText(home.filePath("dunstrc"),
                          "[global]\n    stack_duplicates = false\n[urgency_normal]\n"
                          "    timeout = 0\n[record]\n    appname = \"*\"\n"
                          "    script = " +
                              record.toUtf8() + "\n"));
    HostProcess dunst;
    ASSERT_TRUE(dunst.start({"dunst", "-config", home.filePath("dunstrc")},
                            QProcessEnvironment::systemEnvironment(), home.filePath("dunst.log")));
    ASSERT_TRUE(QTest::qWaitFor(notificationServer, 10000))
        << readText(home.filePath("dunst.log")).toStdString();

    const QString config = home.filePath("config");
    {
        Nuvel nuvel(desktopEnvironment(config), {}, {QStringLiteral(NUVEL_BINARY)},
                    Nuvel::Launch::first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readText(shown).isEmpty(); }, 15000))
            << readText(home.filePath("dunst.log")).toStdString();
        EXPECT_EQ(readText(shown), "Nuvel is in the tray.\nPress Super+Y to breathe.\n");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return readText(config + "/nuvel/nuvel.conf").contains("nuvel.welcomed=true"); },
            5000));
        // The notification says it: no window opens.
        EXPECT_TRUE(visibleWindows("Nuvel").isEmpty());
    }
    {
        Nuvel again(desktopEnvironment(config), {}, {QStringLiteral(NUVEL_BINARY)},
                    Nuvel::Launch::first);
        ASSERT_TRUE(eventually(trayHoldsNuvel));
        EXPECT_FALSE(QTest::qWaitFor(
            [&] { return readText(shown) != "Nuvel is in the tray.\nPress Super+Y to breathe.\n"; },
            quietMs))
            << readText(shown).toStdString();
    }
}

TEST(FirstLaunch, WithoutANotificationServerTheTrayWindowOpensOnce)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
    ASSERT_FALSE(notificationServer());
    QTemporaryDir home;
    const QString config = home.filePath("config");
    {
        Nuvel nuvel(desktopEnvironment(config, "zh_CN.UTF-8"), {}, {QStringLiteral(NUVEL_BINARY)},
                    Nuvel::Launch::first);
        ASSERT_TRUE(eventually(trayHoldsNuvel));
        EXPECT_TRUE(eventually([] { return !visibleWindows("澄息").isEmpty(); }));
        EXPECT_TRUE(readText(config + "/nuvel/nuvel.conf").contains("nuvel.welcomed=true"));
    }
    Nuvel again(desktopEnvironment(config, "zh_CN.UTF-8"), {}, {QStringLiteral(NUVEL_BINARY)},
                Nuvel::Launch::first);
    ASSERT_TRUE(eventually(trayHoldsNuvel));
    EXPECT_FALSE(QTest::qWaitFor([] { return !visibleWindows("澄息").isEmpty(); }, quietMs));
}
