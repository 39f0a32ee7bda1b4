// The desktop's colour scheme, read from the XDG desktop portal on the session bus without
// holding up the launch: the stand-in portal here runs on the test's own main thread, so
// it can only be heard by a read that does not block that thread.
#include "platform/Appearance.h"
#include "platform/DesktopPortal.h"
#include "platform/LinuxDesktop.h"
#include "platform/Platform.h"
#include "support/TestPlatform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr uint preferDark = 1;

// A portal's Settings interface that answers Read only when the test says so, on a
// connection of its own.
class HeldPortal final : public QDBusVirtualObject {
public:
    HeldPortal()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
    }
    ~HeldPortal() override
    {
        bus_.unregisterObject(platform::desktopPortal::path);
        bus_.unregisterService(platform::desktopPortal::service);
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool start()
    {
        return bus_.registerVirtualObject(platform::desktopPortal::path, this) &&
               bus_.registerService(platform::desktopPortal::service);
    }
    // Answers every Read held so far with this colour scheme.
    void answer(uint scheme)
    {
        // Read wraps the value in a second variant.
        const QVariant value =
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))));
        for (const QDBusMessage &read : held)
            bus_.send(read.createReply(value));
        held.clear();
    }
    void announce(uint scheme)
    {
        auto signal = QDBusMessage::createSignal(platform::desktopPortal::path, settingsInterface,
                                                 QStringLiteral("SettingChanged"));
        signal << appearanceGroup << colorSchemeKey << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(signal);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.interface() != settingsInterface || message.member() != QStringLiteral("Read"))
            return false;
        EXPECT_EQ(message.arguments(), (QList<QVariant>{appearanceGroup, colorSchemeKey}));
        message.setDelayedReply(true);
        held.push_back(message);
        return true;
    }

    std::vector<QDBusMessage> held;

private:
    static inline const QString connectionName = QStringLiteral("held-portal");
    QDBusConnection bus_;
};

class ColorSchemeTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(portal_.start());
    }
    void TearDown() override
    {
        window_.reset();
        platform::install(std::unique_ptr<platform::Desktop>());
        TestPlatform::TearDown();
    }

    // Launches as Nuvel does: the desktop service first, then a window that follows it.
    void launch()
    {
        platform::install(std::make_unique<platform::LinuxDesktop>());
        window_ = std::make_unique<QWidget>();
        platform::setAppearance(window_.get(), platform::Appearance::none);
    }

    HeldPortal portal_;
    std::unique_ptr<QWidget> window_;
};

} // namespace

TEST_F(ColorSchemeTest, AnAnswerThatComesLateStillDarkensTheWindows)
{
    launch();
    EXPECT_FALSE(platform::isDark(window_.get())) << "light until the portal answers";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal_.held.empty(); }, 5000));
    // Well past the half second a blocking read would have waited.
    QTest::qWait(800);
    EXPECT_FALSE(platform::isDark(window_.get()));
    portal_.answer(preferDark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform::isDark(window_.get()); }, 5000));
    EXPECT_TRUE(platform::desktop().prefersDark());
}

TEST_F(ColorSchemeTest, APortalThatNeverAnswersLeavesTheLaunchLightAndStillHeard)
{
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal_.held.empty(); }, 5000));
    EXPECT_FALSE(platform::isDark(window_.get()));
    // The read is never answered, yet a change the portal announces is followed.
    portal_.announce(preferDark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform::isDark(window_.get()); }, 5000));
    portal_.announce(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::isDark(window_.get()); }, 5000));
    // The service goes away with its read still unanswered.
    platform::install(std::unique_ptr<platform::Desktop>());
    QTest::qWait(50);
}
