// What the launch itself does, with fakes for the network and the hot-key service: the
// silent update check and the shortcut's registration.
#include "app/NuvelApp.h"
#include "app/UpdateCheck.h"
#include "hotkey_fixture.h"
#include "support/UpdateStatePrinter.h"

class LaunchStepsTest : public HotKeyTest {
protected:
    void SetUp() override
    {
        HotKeyTest::SetUp();
        auto https = std::make_unique<fakes::HttpsClient>();
        https_ = https.get();
        platform::install(std::unique_ptr<platform::HttpsClient>(std::move(https)));
    }
    void TearDown() override
    {
        platform::install(std::unique_ptr<platform::HttpsClient>());
        HotKeyTest::TearDown();
    }

    fakes::HttpsClient *https_ = nullptr;
};

TEST_F(LaunchStepsTest, TheLaunchPostsOneSilentCheckAndRegistersTheStoredShortcut)
{
    AppDelegate().applicationDidFinishLaunching();
    EXPECT_TRUE(https_->requests.empty()) << "posted, not made while launching";
    queue_->runDue();
    ASSERT_EQ(https_->requests.size(), 1u);
    EXPECT_EQ(https_->requests.front().url, UpdateLookup::feed());
    EXPECT_EQ(UpdateCenter::shared().state(), UpdateState::checking());
    EXPECT_EQ(hotKeys_->current(), (Combination{16, BreathHotKey::command}));
}

TEST_F(LaunchStepsTest, AFailedSilentCheckStaysIdle)
{
    AppDelegate().applicationDidFinishLaunching();
    queue_->runDue();
    ASSERT_EQ(https_->openRequests(), 1u);
    std::vector<UpdateState> shown;
    QObject::connect(&UpdateCenter::shared(), &UpdateCenter::stateChanged,
                     [&] { shown.push_back(UpdateCenter::shared().state()); });
    https_->answer(std::nullopt);
    queue_->runDue();
    EXPECT_EQ(UpdateCenter::shared().state(), UpdateState::idle());
    EXPECT_EQ(shown, std::vector<UpdateState>{UpdateState::idle()}) << "never failed";
    EXPECT_EQ(https_->requests.size(), 1u) << "no retry";
}
