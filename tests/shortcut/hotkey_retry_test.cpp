#include "app/shortcut/BreathHotKey.h"
#include "platform/linux/LinuxServices.h"
#include "support/HotKeyTest.h"

#include <QGuiApplication>
#include <QTest>
#include <vector>

namespace {

using platform::HotKeyService;
constexpr quint32 cmd = BreathHotKey::command;
constexpr quint32 shift = BreathHotKey::shift;

} // namespace

class HotKeyRetryTest : public HotKeyTest {
protected:
    // Seconds after `start` of each registration attempt.
    std::vector<double> attemptTimes(double start) const
    {
        std::vector<double> times;
        for (const auto &attempt : hotKeys_.attempts)
            times.push_back(std::round((attempt.at - start) * 1000) / 1000);
        return times;
    }
};

TEST_F(HotKeyRetryTest, FailingRegistrationIsTriedEightTimesWithinTwoPointEightSeconds)
{
    hotKeys_.answer = HotKeyService::cannotRegister;
    const double start = queue_.now();
    EXPECT_FALSE(shortcut_.use(16, cmd, true));
    queue_.advance(60);

    EXPECT_EQ(attemptTimes(start), (std::vector<double>{0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8}));
    const BreathHotKey::State state = shortcut_.state();
    EXPECT_EQ(state.attempts, 8);
    EXPECT_FALSE(state.registered);
    EXPECT_TRUE(state.handlerInstalled) << "handler only";
    EXPECT_FALSE(state.retryPending);
    EXPECT_EQ(hotKeys_.handlersInstalled, 1);
}

TEST_F(HotKeyRetryTest, RetryStopsAtTheFirstSuccess)
{
    hotKeys_.answer = HotKeyService::cannotRegister;
    EXPECT_FALSE(shortcut_.use(16, cmd, true));
    queue_.advance(0.8); // three attempts
    hotKeys_.answer = HotKeyService::noError;
    queue_.advance(60);

    EXPECT_EQ(hotKeys_.attempts.size(), 4u);
    EXPECT_EQ(hotKeys_.current(), (Combination{16, cmd}));
    EXPECT_TRUE(shortcut_.state().registered);
}

TEST_F(HotKeyRetryTest, AlreadyRegisteredAtLaunchIsTriedOnceInUseAndOnceAfter)
{
    hotKeys_.held = {{16, cmd}};
    shortcut_.registerAtLaunch(16, cmd);
    EXPECT_EQ(hotKeys_.attempts.size(), 1u) << "use";
    queue_.runDue();
    EXPECT_EQ(hotKeys_.attempts.size(), 2u) << "the later registration";
    queue_.advance(60);
    EXPECT_EQ(hotKeys_.attempts.size(), 2u) << "no retries";
    EXPECT_EQ(hotKeys_.attempts.back().status, HotKeyService::alreadyRegistered);
}

TEST_F(HotKeyRetryTest, LaunchRegistersTwiceAndKeepsOneRegistration)
{
    shortcut_.registerAtLaunch(37, cmd | shift);
    queue_.advance(60);

    EXPECT_EQ(hotKeys_.attempts.size(), 2u);
    EXPECT_EQ(hotKeys_.current(), (Combination{37, cmd | shift}));
    EXPECT_EQ(hotKeys_.handlers.size(), 1u);
    EXPECT_EQ(hotKeys_.handlersInstalled, 2);
    EXPECT_EQ(hotKeys_.handlersRemoved, 1);
}

TEST_F(HotKeyRetryTest, FailingLaunchKeepsOneRetryChain)
{
    // The later registration replaces the retry use() left pending: eight attempts in
    // all, never two in the same 0.4 s after it.
    hotKeys_.answer = HotKeyService::cannotRegister;
    const double start = queue_.now();
    shortcut_.registerAtLaunch(16, cmd);
    queue_.advance(60);

    EXPECT_EQ(attemptTimes(start), (std::vector<double>{0, 0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4}));
    EXPECT_FALSE(shortcut_.state().retryPending);
}

TEST_F(HotKeyRetryTest, UseWithoutRetryPutsThePreviousCombinationBack)
{
    ASSERT_TRUE(shortcut_.use(16, cmd, false));
    hotKeys_.held = {{40, cmd | shift}};
    hotKeys_.attempts.clear();

    EXPECT_FALSE(shortcut_.use(40, cmd | shift, false));
    ASSERT_EQ(hotKeys_.attempts.size(), 2u);
    EXPECT_EQ(hotKeys_.attempts[0].keyCode, 40);
    EXPECT_EQ(hotKeys_.attempts[1].keyCode, 16);
    EXPECT_EQ(hotKeys_.current(), (Combination{16, cmd}));
    const BreathHotKey::State state = shortcut_.state();
    EXPECT_EQ(state.keyCode, 16u);
    EXPECT_EQ(state.modifiers, cmd);
    EXPECT_FALSE(state.allowRetry);
    EXPECT_EQ(hotKeys_.handlers.size(), 1u);

    queue_.advance(60);
    EXPECT_EQ(hotKeys_.attempts.size(), 2u);
}

TEST_F(HotKeyRetryTest, UseWithoutRetryWhenNothingCanRegister)
{
    hotKeys_.answer = HotKeyService::cannotRegister;
    EXPECT_FALSE(shortcut_.use(40, cmd, false));
    queue_.advance(60);
    EXPECT_EQ(hotKeys_.attempts.size(), 2u) << "the new one, then the previous one";
    EXPECT_FALSE(shortcut_.state().registered);
}

TEST_F(HotKeyRetryTest, ReleaseKeepsHandlerAndCombinationAndDropsThePendingRetry)
{
    ASSERT_TRUE(shortcut_.use(37, cmd | shift, false));
    shortcut_.releaseRegistration();
    EXPECT_TRUE(hotKeys_.registered.empty());
    EXPECT_EQ(hotKeys_.handlers.size(), 1u);
    shortcut_.registerHotKey();
    EXPECT_EQ(hotKeys_.current(), (Combination{37, cmd | shift}));
    shortcut_.registerHotKey();
    EXPECT_EQ(hotKeys_.attempts.size(), 2u) << "nothing to do while registered";

    hotKeys_.answer = HotKeyService::cannotRegister;
    EXPECT_FALSE(shortcut_.use(16, cmd, true));
    shortcut_.releaseRegistration();
    const size_t attempts = hotKeys_.attempts.size();
    queue_.advance(60);
    EXPECT_EQ(hotKeys_.attempts.size(), attempts);
}

TEST_F(HotKeyRetryTest, UnregisterAllLeavesNothingBehind)
{
    ASSERT_TRUE(shortcut_.use(16, cmd, true));
    shortcut_.unregisterAll();
    EXPECT_TRUE(hotKeys_.registered.empty());
    EXPECT_TRUE(hotKeys_.handlers.empty());
    EXPECT_FALSE(shortcut_.state().registered);
    EXPECT_FALSE(shortcut_.state().handlerInstalled);
    EXPECT_EQ(hotKeys_.press(16, cmd), HotKeyService::eventNotHandled);
}

// Offscreen, as on any desktop that is not X11: handlers install, and once the bus has
// said that no portal offers shortcuts, nothing registers.
TEST(HotKeyWithoutX11, TheChosenServiceCannotRegister)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"offscreen");
    const platform::LinuxServices session;
    HotKeyService &service = session.services().hotKeys;
    EXPECT_TRUE(service.installHandler([](const platform::HotKeyEvent *) { return 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.offersShortcuts(); }, 5000));
    EXPECT_EQ(service.registerHotKey(16, cmd, BreathHotKey::identity).status,
              HotKeyService::cannotRegister);
}
