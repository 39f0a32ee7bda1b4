#include "app/core/BreathModel.h"
#include "support/TestPlatform.h"

class ModelTest : public TestPlatform {};

TEST_F(ModelTest, EveryAssignmentNotifiesOnceBeforeTheValueChanges)
{
    BreathModel model(shortcut_, modelServices());
    int notifications = 0;
    // Starts as done, which is neither the old step nor the new one, so a final value of idle
    // proves that the slot ran and read the model before the assignment.
    BreathModel::Step seen = BreathModel::Step::done;
    QObject::connect(&model, &BreathModel::willChange, [&] {
        ++notifications;
        seen = model.step();
    });
    model.setStep(BreathModel::Step::inhale);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(seen, BreathModel::Step::idle);

    // Unchanged values notify too.
    notifications = 0;
    model.setStep(BreathModel::Step::inhale);
    model.setTheme(model.theme());
    model.setSkin(model.skin());
    model.setLanguageChoice(model.languageChoice());
    model.setSoundOn(model.soundOn());
    model.setPhaseDuration(model.phaseDuration());
    model.setPhaseBegan(model.phaseBegan());
    model.setLaunchAtLoginOn(false);
    model.setLaunchAtLoginMessage(std::nullopt);
    model.setHotKeyCode(16);
    model.setHotKeyModifiers(256);
    model.setHotKeyRejection(std::nullopt);
    // Twelve setters ran, so 12 means one signal from each; a setter that skipped equal values or
    // signalled twice would change the total.
    EXPECT_EQ(notifications, 12);
}

TEST_F(ModelTest, HotKeyMessageFollowsTheRejectionAndTheLanguage)
{
    BreathModel model(shortcut_, modelServices());
    EXPECT_FALSE(model.hotKeyMessage());
    model.setHotKeyRejection(HotKeyRejection::settings);
    EXPECT_EQ(model.hotKeyMessage(), "Super+, opens Settings.");
    model.setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(model.hotKeyMessage(), "Super+, 是设置的。");
}

TEST_F(ModelTest, ALanguageChangeRebuildsTheLoginMessage)
{
    BreathModel model(shortcut_, modelServices());
    loginItems_.failRegister = true;
    model.setLaunchAtLogin(true);
    ASSERT_TRUE(model.launchAtLoginMessage());
    EXPECT_FALSE(model.launchAtLoginOn());

    // A failure sentence disappears with the language change.
    model.setLanguageChoice(LanguageChoice::zh);
    EXPECT_FALSE(model.launchAtLoginMessage());

    // An approval sentence is said again in the new language.
    loginItems_.current = platform::LoginItems::Status::requiresApproval;
    model.setLanguageChoice(LanguageChoice::en);
    EXPECT_EQ(model.launchAtLoginMessage(),
              "Allow Nuvel in System Settings → General → Login Items & Extensions.");
    model.setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(model.launchAtLoginMessage(), "请到「系统设置 → 通用 → 登录项与扩展」里允许澄息。");
    // Waiting for approval counts as on, even though the registration above failed.
    EXPECT_TRUE(model.launchAtLoginOn());

    // Assigning the same language again reads nothing.
    loginItems_.current = platform::LoginItems::Status::enabled;
    model.setLanguageChoice(LanguageChoice::zh);
    // The surviving message proves it, since enabled leaves nothing to approve.
    EXPECT_TRUE(model.launchAtLoginMessage());
}
