#include "app/model/BreathModel.h"
#include "support/TestPlatform.h"

class ModelTest : public TestPlatform {};

TEST_F(ModelTest, EveryAssignmentNotifiesOnceBeforeTheValueChanges)
{
    BreathModel model(shortcut_, modelServices());
    int notifications = 0;
    BreathModel::Step seen = BreathModel::Step::done;
    QObject::connect(&model, &BreathModel::willChange, [&] {
        ++notifications;
        seen = model.breath().step();
    });
    model.breath().setStep(BreathModel::Step::inhale);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(seen, BreathModel::Step::idle);

    // Unchanged values notify too.
    notifications = 0;
    model.breath().setStep(BreathModel::Step::inhale);
    model.settings().setTheme(model.settings().theme());
    model.settings().setSkin(model.settings().skin());
    model.settings().setLanguageChoice(model.settings().languageChoice());
    model.settings().setSoundOn(model.settings().soundOn());
    model.breath().setPhaseDuration(model.breath().phaseDuration());
    model.breath().setPhaseBegan(model.breath().phaseBegan());
    model.login().setLaunchAtLoginOn(false);
    model.login().setLaunchAtLoginMessage(std::nullopt);
    model.shortcut().setHotKeyCode(16);
    model.shortcut().setHotKeyModifiers(256);
    model.shortcut().setHotKeyRejection(std::nullopt);
    EXPECT_EQ(notifications, 12);
}

TEST_F(ModelTest, HotKeyMessageFollowsTheRejectionAndTheLanguage)
{
    BreathModel model(shortcut_, modelServices());
    EXPECT_FALSE(model.shortcut().hotKeyMessage());
    model.shortcut().setHotKeyRejection(HotKeyRejection::settings);
    EXPECT_EQ(model.shortcut().hotKeyMessage(), "Super+, opens Settings.");
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(model.shortcut().hotKeyMessage(), "Super+, 是设置的。");
}

TEST_F(ModelTest, ALanguageChangeRebuildsTheLoginMessage)
{
    BreathModel model(shortcut_, modelServices());
    loginItems_.failRegister = true;
    model.login().setLaunchAtLogin(true);
    ASSERT_TRUE(model.login().launchAtLoginMessage());
    EXPECT_FALSE(model.login().launchAtLoginOn());

    // A failure sentence disappears with the language change.
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_FALSE(model.login().launchAtLoginMessage());

    model.login().setLaunchAtLogin(true);
    ASSERT_TRUE(model.login().launchAtLoginMessage());

    // Assigning the same language again reads nothing.
    loginItems_.current = platform::LoginItems::Status::enabled;
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_TRUE(model.login().launchAtLoginMessage());
}
