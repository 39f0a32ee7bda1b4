#include "app/about/AboutPage.h"
#include "app/model/BreathModel.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SkinPicker.h"
#include "app/settings/ToggleSwitch.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "support/ModelFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class SettingsViewTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->setWindowTitle(model_->s("澄息设置", "Nuvel Settings"));
        view_ = new SettingsView(*model_, updates_, keyMonitors_, window_.get());
    }
    void TearDown() override
    {
        window_.reset();
        ModelFixture::TearDown();
    }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
    std::unique_ptr<QWidget> window_;
    SettingsView *view_ = nullptr;
};

TEST_F(SettingsViewTest, EveryTextInBothLanguages)
{
    window_->show();
    settle();
    EXPECT_EQ(
        view_->form()->texts(),
        (QStringList{"Language", "Theme", "Skin", "Shortcut", "System", "中文", "English", "System",
                     "Light", "Dark", "Pressing again during a breath does not restart it.",
                     "Sound", "A very quiet tone marks the turn from inhale to exhale.",
                     "Open at login", "It waits in the tray after you log in."}));
    auto *tabs = view_->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), "Settings");
    EXPECT_EQ(tabs->tabText(1), "About");
    EXPECT_FALSE(tabs->tabIcon(0).isNull());
    EXPECT_FALSE(tabs->tabIcon(1).isNull());
    EXPECT_EQ(view_->form()->skinPicker()->swatch(BreathSkin::amber)->toolTip(), "Amber");

    view_->form()->languagePicker()->activated(1);
    view_->form()->languagePicker()->setCurrentIndex(1);
    settle();
    EXPECT_EQ(
        view_->form()->texts(),
        (QStringList{"语言", "主题", "皮肤", "快捷键", "跟随系统", "中文", "English", "跟随系统",
                     "亮色", "暗色", "正在进行时再按，不会重来。", "提示音",
                     "吸气和呼气交换时有一声很轻的提示。", "登录时启动", "登录后在托盘里等着。"}));
    EXPECT_EQ(tabs->tabText(0), "设置");
    EXPECT_EQ(tabs->tabText(1), "关于");
    EXPECT_EQ(view_->form()->skinPicker()->swatch(BreathSkin::amber)->toolTip(), "暖");
    EXPECT_EQ(window_->windowTitle(), "澄息设置");
    EXPECT_EQ(window_->objectName(), "nuvel-settings");
}

TEST_F(SettingsViewTest, ChoosingEachOptionWritesTheModel)
{
    SettingsForm *form = view_->form();
    for (int i : {1, 2, 0}) {
        emit form->languagePicker()->activated(i);
        EXPECT_EQ(model_->settings().languageChoice(), LanguageChoice::all()[size_t(i)]);
        emit form->themePicker()->activated(i);
        EXPECT_EQ(model_->settings().theme(), ThemeChoice::all()[size_t(i)]);
    }
    for (const BreathSkin::Value skin : BreathSkin::all()) {
        form->skinPicker()->swatch(skin)->click();
        EXPECT_EQ(model_->settings().skin(), skin);
    }
    form->soundSwitch()->click();
    EXPECT_TRUE(model_->settings().soundOn());
    form->soundSwitch()->click();
    EXPECT_FALSE(model_->settings().soundOn());
    form->loginSwitch()->click();
    EXPECT_TRUE(model_->login().launchAtLoginOn());
    EXPECT_EQ(loginItems_.current, platform::LoginItems::Status::enabled);
    settle();
    EXPECT_TRUE(form->loginSwitch()->isChecked());
}

// Nothing is loaded to find out while the sound is off; turning it on finds that no tone
// can sound, and the row says so in both languages. The switch stays on and stored.
TEST_F(SettingsViewTest, TheSoundRowSaysWhenNoToneCanSound)
{
    sounds_.loads = false;
    window_->show();
    settle();
    const auto footer = [this] { return view_->form()->texts()[12]; };
    EXPECT_EQ(footer(), "A very quiet tone marks the turn from inhale to exhale.");
    EXPECT_FALSE(sounds_.tried);

    ToggleSwitch *sound = view_->form()->soundSwitch();
    sound->click();
    settle();
    EXPECT_TRUE(sounds_.tried);
    EXPECT_EQ(footer(), "No sound on this system.");
    EXPECT_EQ(sound->accessibleDescription(), "No sound on this system.");
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_TRUE(sound->isChecked());
    EXPECT_TRUE(settingsFileText().contains("nuvel.soundOn=true"));

    model_->settings().setLanguageChoice(LanguageChoice::zh);
    settle();
    EXPECT_EQ(footer(), "此系统无法播放声音。");
}

TEST_F(SettingsViewTest, AFailedLoginChangeShowsTheSentenceAndTheRealState)
{
    window_->show();
    loginItems_.failRegister = true;
    view_->form()->loginSwitch()->click();
    settle();
    EXPECT_FALSE(view_->form()->loginSwitch()->isChecked());
    EXPECT_FALSE(view_->form()->loginMessage()->isHidden());
    EXPECT_EQ(view_->form()->loginMessage()->text(),
              "The login item could not be changed: Nuvel could not write to ~/.config/autostart.");
    EXPECT_TRUE(view_->form()->loginMessage()->wordWrap());
}

TEST_F(SettingsViewTest, TheShortcutFooterShowsARefusalThenTheHelpAgain)
{
    window_->show();
    HotKeyRecorder *recorder = view_->form()->recorder();
    recorder->setRecording(true);
    EXPECT_FALSE(model_->shortcut().setShortcut(43, BreathHotKey::command));
    settle();
    EXPECT_EQ(view_->form()->shortcutFooter()->text(), "Super+, opens Settings.");
    EXPECT_TRUE(model_->shortcut().setShortcut(40, BreathHotKey::command | BreathHotKey::shift));
    settle();
    EXPECT_EQ(view_->form()->shortcutFooter()->text(),
              "Pressing again during a breath does not restart it.");
}

// Without a global-shortcut service the row offers the command to bind instead of a
// recorder that could never register; a service that stops offering is noticed when
// the window is shown again.
TEST_F(SettingsViewTest, WithoutShortcutServiceTheRowShowsTheCommand)
{
    window_->show();
    settle();
    SettingsForm *form = view_->form();
    EXPECT_TRUE(form->recorder()->isVisible());
    EXPECT_FALSE(form->shortcutCommand()->isVisible());

    window_->hide();
    hotKeys_.offers = false;
    window_->show();
    settle();
    EXPECT_FALSE(form->recorder()->isVisible());
    ASSERT_TRUE(form->shortcutCommand()->isVisible());
    EXPECT_EQ(form->shortcutCommand()->text(), "nuvel --breathe");
    EXPECT_TRUE(form->shortcutCommand()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(form->shortcutFooter()->text(),
              "This desktop gives apps no global shortcuts: bind the command above to a key in "
              "its keyboard settings.");

    model_->settings().setLanguageChoice(LanguageChoice::zh);
    settle();
    EXPECT_EQ(form->shortcutFooter()->text(),
              "此桌面不向应用提供全局快捷键：请在系统的键盘设置里为上面的命令绑定按键。");
    EXPECT_EQ(form->shortcutCommand()->text(), "nuvel --breathe");
}

TEST_F(SettingsViewTest, AboutPageIsRenewedOnEntryAndOnALanguageChange)
{
    window_->show();
    settle();
    const qint64 start = view_->aboutEntry();
    view_->setTab(SettingsView::SettingsTab::about);
    EXPECT_EQ(view_->aboutEntry(), start + 1);
    const AboutPage *first = view_->aboutPage();
    view_->setTab(SettingsView::SettingsTab::general);
    EXPECT_EQ(view_->aboutEntry(), start + 1) << "leaving the tab changes nothing";
    view_->setTab(SettingsView::SettingsTab::about);
    EXPECT_EQ(view_->aboutEntry(), start + 2);
    EXPECT_NE(view_->aboutPage(), first);

    // A language change renews it on whichever tab is showing.
    view_->setTab(SettingsView::SettingsTab::general);
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    settle();
    EXPECT_EQ(view_->aboutEntry(), start + 3);
}

TEST_F(SettingsViewTest, ShowingRefreshesLoginStatusTitlesAndTheme)
{
    loginItems_.current = platform::LoginItems::Status::enabled;
    model_->settings().setTheme(ThemeChoice::dark);
    EXPECT_FALSE(model_->login().launchAtLoginOn())
        << "nothing reads the status before the window shows";
    window_->show();
    settle();
    EXPECT_TRUE(model_->login().launchAtLoginOn());
    EXPECT_EQ(window_->objectName(), "nuvel-settings");
    EXPECT_TRUE(platform::isDark(window_.get()));
}

TEST_F(SettingsViewTest, TheMenuOpensTheSettingsWindowByItsId)
{
    QStringList opened;
    MenuView menu(*model_, updates_, [&](const QString &id) { opened << id; });
    menu.openSettings();
    menu.openSettings();
    EXPECT_EQ(opened, (QStringList{"settings", "settings"})) << "the application decides";
}
