// Notifications when the server that shows them is replaced, closes one, or another
// connection on the bus speaks for it: stand-in servers on the test's own bus, each on a
// connection (a unique name) of its own.
#include "platform/dbus/DBusNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// The server's side of the interface, recording the id each notification was to replace.
class StandInServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit StandInServer(const QString &connectionName, uint firstId)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , nextId_(firstId)
    {
        bus_.registerObject(objectPath, this, QDBusConnection::ExportAllSlots);
    }
    ~StandInServer() override
    {
        bus_.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    bool take() { return bus_.registerService(serviceName); }
    void release() { bus_.unregisterService(serviceName); }
    // Sends one of the interface's signals from this connection, owner of the name or not.
    void send(const QString &signal, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(objectPath, serviceName, signal);
        message.setArguments(arguments);
        bus_.send(message);
    }

    std::vector<uint> replaced;
    std::vector<uint> given;
    std::vector<uint> closed;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions")}; }
    uint Notify(const QString &, uint replacesId, const QString &, const QString &, const QString &,
                const QStringList &, const QVariantMap &, int)
    {
        replaced.push_back(replacesId);
        given.push_back(replacesId != 0 ? replacesId : nextId_++);
        return given.back();
    }
    void CloseNotification(uint id) { closed.push_back(id); }

private:
    QDBusConnection bus_;
    uint nextId_;
};

bool nameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName);
}

class NotificationServers : public ::testing::Test {
protected:
    // Shows a notification and waits for the server's answer.
    bool show()
    {
        bool answered = false;
        const auto connection = QObject::connect(&notifications_, &platform::Notifications::shown,
                                                 [&] { answered = true; });
        notifications_.show(QStringLiteral("Nuvel"), QStringLiteral("Time for a slow minute"),
                            QString(),
                            {{QStringLiteral("breathe"), QStringLiteral("Breathe now")}});
        const bool done = QTest::qWaitFor([&] { return answered; }, 5000);
        QObject::disconnect(connection);
        return done;
    }
    // The keys of the actions that reach Nuvel within a short wait.
    QStringList actionsAfter(StandInServer &sender, uint id)
    {
        QStringList keys;
        const auto connection =
            QObject::connect(&notifications_, &platform::Notifications::actionInvoked,
                             [&](const QString &key) { keys << key; });
        sender.send(QStringLiteral("ActionInvoked"), {id, QStringLiteral("breathe")});
        // A round trip of our own behind the signal: it has been delivered when this answers.
        QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName);
        QTest::qWait(200);
        QObject::disconnect(connection);
        return keys;
    }

    platform::DBusNotifications notifications_;
};

} // namespace

TEST_F(NotificationServers, AnIdIsReplacedOnlyWhileItsServerHoldsTheNameAndHasNotClosedIt)
{
    enum class Then { nothing, serverClosesIt, nameChangesOwner };
    const struct {
        const char *what;
        Then then;
        uint replacesId;
    } cases[] = {
        {"the same server, the notification still shown", Then::nothing, 7},
        {"the server closed it", Then::serverClosesIt, 0},
        {"another server took the name", Then::nameChangesOwner, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_unique<StandInServer>(QStringLiteral("first"), 7);
        StandInServer second(QStringLiteral("second"), 7);
        ASSERT_TRUE(first->take());
        ASSERT_TRUE(show());
        ASSERT_EQ(first->replaced, std::vector<uint>{0});

        StandInServer *next = first.get();
        if (c.then == Then::serverClosesIt) {
            constexpr uint dismissed = 2;
            first->send(QStringLiteral("NotificationClosed"), {7u, dismissed});
        } else if (c.then == Then::nameChangesOwner) {
            first.reset();
            ASSERT_TRUE(QTest::qWaitFor([] { return !nameOwned(); }, 5000));
            ASSERT_TRUE(second.take());
            next = &second;
        }
        // Lets the signals in.
        QTest::qWait(200);
        ASSERT_TRUE(show());
        EXPECT_EQ(next->replaced.back(), c.replacesId);
        notifications_.withdraw();
        QTest::qWait(100);
        // The withdrawal goes to the server that gave the id, and to no other.
        EXPECT_EQ(next->closed, std::vector<uint>{next->given.back()});
        if (next != &second) {
            EXPECT_TRUE(second.closed.empty());
        }
    }
}

TEST_F(NotificationServers, OnlyTheServerThatGaveTheIdIsHeardAboutIt)
{
    auto server = std::make_unique<StandInServer>(QStringLiteral("server"), 7);
    StandInServer other(QStringLiteral("other"), 7);
    ASSERT_TRUE(server->take());
    ASSERT_TRUE(show());

    EXPECT_EQ(actionsAfter(*server, 7), QStringList{QStringLiteral("breathe")});
    EXPECT_TRUE(actionsAfter(*server, 8).isEmpty()) << "another notification's";
    EXPECT_TRUE(actionsAfter(other, 7).isEmpty()) << "a connection that is not the server";

    // The server is replaced; the new one counts its ids from the same number.
    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return !nameOwned(); }, 5000));
    ASSERT_TRUE(other.take());
    EXPECT_TRUE(actionsAfter(other, 7).isEmpty()) << "the new server's notification 7";
    other.send(QStringLiteral("NotificationClosed"), {7u, 2u});

    // Its own notifications are heard.
    ASSERT_TRUE(show());
    EXPECT_EQ(other.replaced, std::vector<uint>{0});
    EXPECT_EQ(actionsAfter(other, 7), QStringList{QStringLiteral("breathe")});
}

// Gone without an answer (expired, a reason the server does not say, or the server left
// the bus) is told apart from an answer: dismissed by the user, or withdrawn by Nuvel.
TEST_F(NotificationServers, OneThatExpiresOrLosesItsServerIsDroppedOneDismissedIsNot)
{
    enum class Then { closed, serverLeaves, withdrawn };
    const struct {
        const char *what;
        Then then;
        uint reason;
        bool dropped;
    } cases[] = {
        {"expired", Then::closed, 1, true},
        {"dismissed by the user", Then::closed, 2, false},
        {"closed on request", Then::closed, 3, false},
        {"closed for a reason not given", Then::closed, 4, true},
        {"the server left the bus", Then::serverLeaves, 0, true},
        {"withdrawn, then the server left", Then::withdrawn, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto server = std::make_unique<StandInServer>(QStringLiteral("server"), 7);
        ASSERT_TRUE(server->take());
        ASSERT_TRUE(show());
        int dropped = 0;
        const auto connection = QObject::connect(&notifications_, &platform::Notifications::dropped,
                                                 [&] { ++dropped; });
        if (c.then == Then::closed) {
            server->send(QStringLiteral("NotificationClosed"), {7u, c.reason});
            // Another notification's end is not this one's.
            server->send(QStringLiteral("NotificationClosed"), {8u, 1u});
        } else {
            if (c.then == Then::withdrawn)
                notifications_.withdraw();
            server.reset();
            ASSERT_TRUE(QTest::qWaitFor([] { return !nameOwned(); }, 5000));
        }
        QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName);
        QTest::qWait(200);
        QObject::disconnect(connection);
        EXPECT_EQ(dropped, c.dropped ? 1 : 0);
    }
}

#include "notification_servers_test.moc"
