// The desktop's event-sound switch, read from the XDG desktop portal's settings and
// followed as it changes; the portal here is a stand-in on a connection of the test's own.
#include "platform/dbus/BusNames.h"
#include "platform/dbus/PortalEventSounds.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace portal = platform::dbus::portal;
using portal::settingsInterface;
const QString &soundGroup = portal::gnomeSoundGroup;
const QString &eventSoundsKey = portal::gnomeEventSoundsKey;

// A portal's Settings interface that offers the event-sound switch, or (none) answers
// that it has no such setting, as a portal without GNOME's settings does.
class SoundPortal final : public QDBusVirtualObject {
public:
    explicit SoundPortal(std::optional<bool> eventSounds)
        : eventSounds_(eventSounds)
        , bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    ~SoundPortal() override
    {
        bus_.unregisterObject(portal::path);
        bus_.unregisterService(portal::service);
        QDBusConnection::disconnectFromBus(connectionName);
    }
    bool start()
    {
        return bus_.registerVirtualObject(portal::path, this) &&
               bus_.registerService(portal::service);
    }
    void announce(const QString &group, const QString &key, bool value)
    {
        auto signal = QDBusMessage::createSignal(portal::path, settingsInterface,
                                                 QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(signal);
    }
    int reads = 0;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.interface() != settingsInterface || message.member() != QStringLiteral("Read"))
            return false;
        ++reads;
        EXPECT_EQ(message.arguments(), (QList<QVariant>{soundGroup, eventSoundsKey}));
        // Read wraps the value in a second variant.
        bus_.send(eventSounds_
                      ? message.createReply(QVariant::fromValue(
                            QDBusVariant(QVariant::fromValue(QDBusVariant(*eventSounds_)))))
                      : message.createErrorReply(portal::notFoundError,
                                                 QStringLiteral("Requested setting not found")));
        return true;
    }

private:
    static inline const QString connectionName = QStringLiteral("sound-portal");
    std::optional<bool> eventSounds_;
    QDBusConnection bus_;
};

} // namespace

// Off as the portal says at the start; on and off again as it announces, while other
// settings' changes leave it be.
TEST(EventSounds, FollowTheDesktopsSwitch)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    SoundPortal portal(false);
    ASSERT_TRUE(portal.start());
    platform::PortalEventSounds sounds;
    EXPECT_TRUE(sounds.on()) << "on until the portal answers";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sounds.on(); }, 5000));

    portal.announce(soundGroup, eventSoundsKey, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sounds.on(); }, 5000));
    portal.announce(soundGroup, QStringLiteral("input-feedback-sounds"), false);
    portal.announce(portal::gnomeInterfaceGroup, eventSoundsKey, false);
    portal.announce(soundGroup, eventSoundsKey, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sounds.on(); }, 5000));
    portal.announce(soundGroup, eventSoundsKey, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sounds.on(); }, 5000));
    EXPECT_EQ(portal.reads, 1);
}

// A portal without the setting, or none at all: the sounds stay allowed.
TEST(EventSounds, StayOnWhereTheDesktopHasNoSwitch)
{
    {
        SoundPortal portal(std::nullopt);
        ASSERT_TRUE(portal.start());
        platform::PortalEventSounds sounds;
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.reads == 1; }, 5000));
        QTest::qWait(100);
        EXPECT_TRUE(sounds.on());
    }
    platform::PortalEventSounds sounds;
    QTest::qWait(100);
    EXPECT_TRUE(sounds.on());
}
