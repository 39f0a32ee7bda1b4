#include "app/NuvelApp.h"
#include "app/core/BreathTask.h"
#include "app/core/Language.h"
#include "app/model/BreathModel.h"
#include "app/tray/MenuWindow.h"
#include "platform/Appearance.h"
#include "platform/HotKeyService.h"
#include "support/TestPlatform.h"

#include <QWidget>
#include <memory>

class LanguageTest : public TestPlatform {};

TEST_F(LanguageTest, TheFirstPreferredLanguageDecides)
{
    struct Case {
        QStringList preferred;
        bool chinese;
    };
    const Case cases[] = {
        {{"zh-Hant-TW", "en-US"}, true},
        {{"en-US", "zh-Hans-CN"}, false},
        {{"en-GB", "zh-Hans"}, false},
        {{"yue-Hant-HK"}, false},
        {{"zh"}, true},
        {{"ZH-CN"}, false},
        {{}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferred.join(",").toStdString());
        desktop_.languages = c.preferred;
        EXPECT_EQ(Language::isChinese(LanguageChoice::system, desktop_), c.chinese);
        EXPECT_TRUE(Language::isChinese(LanguageChoice::zh, desktop_));
        EXPECT_FALSE(Language::isChinese(LanguageChoice::en, desktop_));
        BreathModel model(shortcut_, modelServices());
        EXPECT_EQ(model.chinese(), c.chinese);
        EXPECT_EQ(model.s("中", "en"), c.chinese ? "中" : "en");
    }
}

TEST_F(LanguageTest, TheModelUsesItsOwnChoiceAndLanguageReadsTheStore)
{
    desktop_.languages = {"en-US"};
    BreathModel model(shortcut_, modelServices());
    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(model.s("中", "en"), "中");
    EXPECT_EQ(LanguageChoice::stored(preferences()), LanguageChoice::zh);
    LanguageChoice(LanguageChoice::en).store(preferences());
    EXPECT_EQ(LanguageChoice::stored(preferences()), LanguageChoice::en);
    EXPECT_EQ(model.s("中", "en"), "中");
}

// The windows the application made follow the language and the theme; a window it did
// not make is left alone, whatever its title.
class WindowsTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        app_ = std::make_unique<NuvelApp>(services(), UpdateLookup::Endpoint{});
        app_->openWindow(QStringLiteral("settings"));
        app_->menuWindow().showNear(QRect());
        app_->panel().present();
    }
    void TearDown() override
    {
        app_.reset();
        TestPlatform::TearDown();
    }

    QList<QWidget *> held() const
    {
        return {app_->settingsWindow(), &app_->menuWindow(), app_->panel().panel()};
    }

    std::unique_ptr<NuvelApp> app_;
};

TEST_F(WindowsTest, TheApplicationsWindowsAreRetitledByWhatTheyAre)
{
    QWidget stranger;
    stranger.setWindowTitle("Nuvel");
    BreathModel &model = app_->model();

    model.settings().setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(app_->settingsWindow()->windowTitle(), "澄息设置");
    EXPECT_EQ(app_->settingsWindow()->objectName(), "nuvel-settings");
    EXPECT_EQ(app_->menuWindow().windowTitle(), "澄息");
    EXPECT_EQ(app_->panel().panel()->windowTitle(), "澄息");
    EXPECT_EQ(stranger.windowTitle(), "Nuvel") << "not one of the application's windows";

    model.settings().setLanguageChoice(LanguageChoice::en);
    EXPECT_EQ(app_->settingsWindow()->windowTitle(), "Nuvel Settings");
    EXPECT_EQ(app_->menuWindow().windowTitle(), "Nuvel");
    EXPECT_EQ(app_->panel().panel()->windowTitle(), "Nuvel");
}

TEST_F(WindowsTest, TheThemeReachesEveryWindowOfTheApplication)
{
    QWidget stranger;
    stranger.show();
    BreathModel &model = app_->model();

    model.settings().setTheme(ThemeChoice::dark);
    for (QWidget *w : held()) {
        EXPECT_EQ(platform::appearanceOf(w), platform::Appearance::dark);
        EXPECT_TRUE(platform::isDark(w));
    }
    EXPECT_FALSE(platform::isDark(&stranger)) << "not one of the application's windows";
    model.settings().setTheme(ThemeChoice::light);
    for (QWidget *w : held())
        EXPECT_FALSE(platform::isDark(w));

    // Following the system: the desktop's own preference, now and when it changes.
    model.settings().setTheme(ThemeChoice::system);
    for (QWidget *w : held()) {
        EXPECT_EQ(platform::appearanceOf(w), platform::Appearance::none);
        EXPECT_FALSE(platform::isDark(w));
    }
    desktop_.setDark(true);
    for (QWidget *w : held())
        EXPECT_TRUE(platform::isDark(w));
}

TEST_F(WindowsTest, ReassigningTheSameThemeAppliesNothing)
{
    BreathModel &model = app_->model();
    model.settings().setTheme(ThemeChoice::dark);
    QWidget *panel = app_->panel().panel();
    platform::setAppearance(panel, platform::Appearance::light, desktop_);
    model.settings().setTheme(ThemeChoice::dark);
    EXPECT_FALSE(platform::isDark(panel));
}

TEST_F(WindowsTest, TheSettingsWindowIsMadeOnceThenBroughtForward)
{
    QWidget *settings = app_->settingsWindow();
    ASSERT_TRUE(settings);
    settings->hide();
    app_->openWindow(QStringLiteral("settings"));
    EXPECT_EQ(app_->settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
}
