// One Nuvel per session, and what happens where that cannot be known.
#include "platform/dbus/SingleInstance.h"
#include "support/LaunchEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Claim = platform::SingleInstance::Claim;

// A bus address nothing listens on: the session of a user whose bus never came up.
QString deadBusAddress(const QTemporaryDir &dir)
{
    return QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus"));
}

} // namespace

TEST(SingleInstance, ClaimsTheNameOnlyWhereItCanTellWhoElseRuns)
{
    QTemporaryDir dir;
    QDBusConnection holder =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("holder"));
    ASSERT_TRUE(holder.isConnected());
    ASSERT_TRUE(holder.registerService(QStringLiteral("org.nuvel.Held")));
    const QDBusConnection dead =
        QDBusConnection::connectToBus(deadBusAddress(dir), QStringLiteral("dead"));
    ASSERT_FALSE(dead.isConnected());

    const struct {
        const char *what;
        QString appId;
        QDBusConnection bus;
        Claim claim;
    } cases[] = {
        {"a free name", QStringLiteral("org.nuvel.Free"), QDBusConnection::sessionBus(),
         Claim::owner},
        {"a name another process holds", QStringLiteral("org.nuvel.Held"),
         QDBusConnection::sessionBus(), Claim::anotherRuns},
        {"no session bus", QStringLiteral("org.nuvel.Free"), dead, Claim::unshared},
        {"a name the bus refuses", QStringLiteral("org.nuvel.-bad-"), QDBusConnection::sessionBus(),
         Claim::unshared},
    };
    // Asked and waited for at once, or asked ahead (as the program does) and taken later.
    for (const bool ahead : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ahead ? ", asked ahead" : ""));
            platform::SingleInstance instance(c.appId, c.bus);
            if (ahead)
                instance.request();
            EXPECT_EQ(instance.claim(), c.claim);
            EXPECT_EQ(instance.owner(), c.claim == Claim::owner);
        }
    }
    // The owner gave the name back when it ended.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.nuvel.Free")));
    QDBusConnection::disconnectFromBus(QStringLiteral("holder"));
}

// With no session bus nothing can tell a second launch from the first: each copy runs
// (it is better than none at all) and says on stderr that it did not check.
TEST(SingleInstance, WithoutASessionBusEveryLaunchRunsAndSaysSo)
{
    QTemporaryDir dir;
    auto environment =
        launchEnvironment(dir.filePath(QStringLiteral("config")), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), deadBusAddress(dir));
    std::unique_ptr<QProcess> copies[2];
    for (auto &copy : copies) {
        copy = std::make_unique<QProcess>();
        copy->setProcessEnvironment(environment);
        copy->start(QStringLiteral(NUVEL_BINARY), {QStringLiteral("--say-where")});
        ASSERT_TRUE(copy->waitForStarted());
        // The line it prints once it has started is the sign it runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy->canReadLine(); }, 10000))
            << copy->readAllStandardError().toStdString();
    }
    for (auto &copy : copies) {
        EXPECT_EQ(copy->state(), QProcess::Running);
        EXPECT_TRUE(copy->readAllStandardError().contains("no session bus"));
        copy->terminate();
        EXPECT_TRUE(copy->waitForFinished(5000));
        EXPECT_EQ(copy->exitCode(), 0);
    }
}
