#include "app/model/BreathModel.h"
#include "app/tray/WhereNuvelIs.h"
#include "support/HotKeyTest.h"

// The line scripts/run.sh shows once Nuvel has started: where it waits, and how to start
// a breath from there, true to the shortcut's real state.
TEST_F(HotKeyTest, WhereNuvelIsFollowsTheTrayAndTheShortcut)
{
    BreathModel model(shortcut_, modelServices());
    model.settings().setLanguageChoice(LanguageChoice::en);
    model.shortcut().setHotKeyCode(11);
    model.shortcut().setHotKeyModifiers(BreathHotKey::control | BreathHotKey::option);

    shortcut_.use(11, BreathHotKey::control | BreathHotKey::option, false);
    EXPECT_EQ(whereNuvelIs(model, true),
              "Nuvel is running in the tray; press Ctrl+Alt+B to breathe.");
    EXPECT_EQ(whereNuvelIs(model, false),
              "Nuvel is running in its window; press Ctrl+Alt+B to breathe.");
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(whereNuvelIs(model, true), "澄息在托盘里运行；按 Ctrl+Alt+B 开始呼吸。");

    // Held by another program: the line must not promise the key.
    model.settings().setLanguageChoice(LanguageChoice::en);
    shortcut_.releaseRegistration();
    hotKeys_.held.push_back({11, BreathHotKey::control | BreathHotKey::option});
    shortcut_.registerHotKey();
    ASSERT_FALSE(shortcut_.state().registered);
    EXPECT_EQ(whereNuvelIs(model, true), "Nuvel is running in the tray; Ctrl+Alt+B is taken, "
                                         "choose another shortcut in its settings.");

    // A session without global shortcuts: the command to bind instead.
    hotKeys_.offers = false;
    EXPECT_EQ(whereNuvelIs(model, false),
              "Nuvel is running in its window; bind nuvel --breathe to a key in your "
              "desktop's keyboard settings to breathe.");
}
