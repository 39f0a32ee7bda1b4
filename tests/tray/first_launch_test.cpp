// The first launch's note: once a tray holds the item, a notification says where Nuvel
// is and which key starts a breath (or the tray window opens where no server answers),
// and a flag in the settings keeps every later launch quiet.
#include "app/model/BreathModel.h"
#include "app/tray/FirstLaunchNote.h"
#include "support/ModelFixture.h"

#include <optional>

class FirstLaunchTest : public ModelFixture {
protected:
    void TearDown() override
    {
        note_.reset();
        model_.reset();
        shortcut_.unregisterAll();
    }
    // A launch's note over the settings file as it is now.
    FirstLaunchNote &launch()
    {
        note_.reset();
        reopenSettings();
        note_.emplace(*model_, preferences(), queue_, notices_, [this] { ++windowsOpened_; });
        return *note_;
    }

    std::optional<FirstLaunchNote> note_;
    int windowsOpened_ = 0;
};

// What the note says, by where the shortcut stands, in both languages.
TEST_F(FirstLaunchTest, SaysWhereNuvelIsAndWhichKeyStartsABreath)
{
    enum class Shortcut { held, taken, noService };
    struct Case {
        Shortcut shortcut;
        LanguageChoice language;
        const char *summary;
        const char *body;
    };
    const Case cases[] = {
        {Shortcut::held, LanguageChoice::en, "Nuvel is in the tray.", "Press Super+Y to breathe."},
        {Shortcut::held, LanguageChoice::zh, "澄息在托盘里。", "按 Super+Y 开始呼吸。"},
        {Shortcut::taken, LanguageChoice::en, "Nuvel is in the tray.",
         "Click it to open Nuvel; this desktop holds no shortcut for it."},
        {Shortcut::noService, LanguageChoice::zh, "澄息在托盘里。",
         "点它打开澄息；这个桌面没有给它快捷键。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        shortcut_.unregisterAll();
        hotKeys_.held.clear();
        hotKeys_.offers = c.shortcut != Shortcut::noService;
        if (c.shortcut == Shortcut::taken)
            hotKeys_.held.push_back(
                {model_->shortcut().hotKeyCode(), model_->shortcut().hotKeyModifiers()});
        model_->settings().setLanguageChoice(c.language);
        writeSettingsFile("");
        FirstLaunchNote &note = launch();
        shortcut_.registerAtLaunch(model_->shortcut().hotKeyCode(),
                                   model_->shortcut().hotKeyModifiers());
        notices_.shown.clear();
        note.trayPlaced();
        queue_.advance(FirstLaunchNote::shortcutWaitSeconds);
        ASSERT_EQ(notices_.shown.size(), 1u);
        EXPECT_EQ(notices_.shown[0].summary, c.summary);
        EXPECT_EQ(notices_.shown[0].body, c.body);
        EXPECT_TRUE(notices_.shown[0].actions.empty());
    }
}

// Shown once: the flag is stored when the server shows it, and later launches, and later
// trays in the same run, say nothing.
TEST_F(FirstLaunchTest, OnceShownItIsNeverShownAgain)
{
    shortcut_.registerAtLaunch(model_->shortcut().hotKeyCode(),
                               model_->shortcut().hotKeyModifiers());
    FirstLaunchNote &note = launch();
    note.trayPlaced();
    queue_.runDue();
    ASSERT_EQ(notices_.shown.size(), 1u);
    EXPECT_EQ(settingsFileText(), "");
    notices_.answerShown(false);
    EXPECT_EQ(settingsFileText(), "[General]\nnuvel.welcomed=true\n");
    // A tray that restarts places the item again.
    note.trayPlaced();
    queue_.advance(10);
    EXPECT_EQ(notices_.shown.size(), 1u);

    launch().trayPlaced();
    queue_.advance(10);
    EXPECT_EQ(notices_.shown.size(), 1u);
    EXPECT_EQ(windowsOpened_, 0);
}

// Where no server answers, the tray window says it, once; and a note the server never
// answered is given again at the next launch.
TEST_F(FirstLaunchTest, WithoutAServerTheTrayWindowOpensOnce)
{
    shortcut_.registerAtLaunch(model_->shortcut().hotKeyCode(),
                               model_->shortcut().hotKeyModifiers());
    launch().trayPlaced();
    queue_.runDue();
    ASSERT_EQ(notices_.shown.size(), 1u);
    // No answer before the program ends.
    launch().trayPlaced();
    queue_.runDue();
    ASSERT_EQ(notices_.shown.size(), 2u);
    notices_.answerFailed();
    EXPECT_EQ(windowsOpened_, 1);
    EXPECT_EQ(settingsFileText(), "[General]\nnuvel.welcomed=true\n");
    // A later failure (another notification's) opens nothing more.
    notices_.answerFailed();
    EXPECT_EQ(windowsOpened_, 1);
    launch().trayPlaced();
    queue_.advance(10);
    EXPECT_EQ(notices_.shown.size(), 2u);
    EXPECT_EQ(windowsOpened_, 1);
}

// The note waits for the desktop's answer about the shortcut, and no longer than a few
// seconds: a key the desktop has not taken yet is not named.
TEST_F(FirstLaunchTest, WaitsForTheShortcutsAnswer)
{
    FirstLaunchNote &note = launch();
    note.trayPlaced(); // before the launch registers the shortcut
    queue_.advance(1);
    EXPECT_TRUE(notices_.shown.empty());
    shortcut_.registerAtLaunch(model_->shortcut().hotKeyCode(),
                               model_->shortcut().hotKeyModifiers());
    queue_.advance(0.2);
    ASSERT_EQ(notices_.shown.size(), 1u);
    EXPECT_EQ(notices_.shown[0].body, "Press Super+Y to breathe.");

    // Never answered: it goes out after the wait, naming no key.
    shortcut_.unregisterAll();
    writeSettingsFile("");
    launch().trayPlaced();
    queue_.advance(FirstLaunchNote::shortcutWaitSeconds - 0.2);
    EXPECT_EQ(notices_.shown.size(), 1u);
    queue_.advance(0.3);
    ASSERT_EQ(notices_.shown.size(), 2u);
    EXPECT_EQ(notices_.shown[1].body,
              "Click it to open Nuvel; this desktop holds no shortcut for it.");
}
