#include "app/BreathModel.h"
#include "app/Language.h"
#include "platform/Appearance.h"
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
        desktop_->languages = c.preferred;
        EXPECT_EQ(Language::isChinese(LanguageChoice::system), c.chinese);
        EXPECT_TRUE(Language::isChinese(LanguageChoice::zh));
        EXPECT_FALSE(Language::isChinese(LanguageChoice::en));
        EXPECT_EQ(Language::s("中", "en"), c.chinese ? "中" : "en");
        BreathModel model;
        EXPECT_EQ(model.s("中", "en"), c.chinese ? "中" : "en");
    }
}

TEST_F(LanguageTest, TheModelUsesItsOwnChoiceAndLanguageReadsTheStore)
{
    desktop_->languages = {"en-US"};
    BreathModel model;
    model.setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(model.s("中", "en"), "中");
    EXPECT_EQ(Language::choice(), LanguageChoice::zh);
    EXPECT_EQ(Language::s("中", "en"), "中");
    Language::setChoice(LanguageChoice::en);
    EXPECT_EQ(Language::s("中", "en"), "en");
    EXPECT_EQ(model.s("中", "en"), "中");
}

class WindowsTest : public TestPlatform {
protected:
    std::unique_ptr<QWidget> window(const QString &title, const QString &identifier = {})
    {
        auto widget = std::make_unique<QWidget>();
        widget->setWindowTitle(title);
        widget->setObjectName(identifier);
        return widget;
    }
};

TEST_F(WindowsTest, RetitleRenamesSettingsAndProductWindowsOnly)
{
    auto settingsEn = window("Nuvel Settings");
    auto tagged = window("Something else", "nuvel-settings");
    auto panel = window("Nuvel");
    auto other = window("Nuvel Tools");
    auto shown = window("澄息");
    shown->show();

    BreathModel model;
    model.setLanguageChoice(LanguageChoice::zh);
    EXPECT_EQ(settingsEn->windowTitle(), "澄息设置");
    EXPECT_EQ(settingsEn->objectName(), "nuvel-settings");
    EXPECT_EQ(tagged->windowTitle(), "澄息设置");
    EXPECT_EQ(panel->windowTitle(), "澄息");
    EXPECT_EQ(shown->windowTitle(), "澄息");
    EXPECT_EQ(other->windowTitle(), "Nuvel Tools");
    EXPECT_EQ(other->objectName(), "");

    model.setLanguageChoice(LanguageChoice::en);
    EXPECT_EQ(settingsEn->windowTitle(), "Nuvel Settings");
    EXPECT_EQ(tagged->windowTitle(), "Nuvel Settings");
    EXPECT_EQ(panel->windowTitle(), "Nuvel");
    EXPECT_EQ(other->windowTitle(), "Nuvel Tools");
}

TEST_F(WindowsTest, ApplyReachesEveryOpenWindow)
{
    auto first = window("Nuvel");
    auto second = window("Anything");
    second->show();
    BreathModel model;

    model.setTheme(ThemeChoice::dark);
    for (QWidget *w : {first.get(), second.get()}) {
        EXPECT_EQ(platform::appearanceOf(w), platform::Appearance::dark);
        EXPECT_TRUE(platform::isDark(w));
    }
    model.setTheme(ThemeChoice::light);
    for (QWidget *w : {first.get(), second.get()})
        EXPECT_FALSE(platform::isDark(w));

    // Following the system: the desktop's own preference, now and when it changes.
    model.setTheme(ThemeChoice::system);
    for (QWidget *w : {first.get(), second.get()}) {
        EXPECT_EQ(platform::appearanceOf(w), platform::Appearance::none);
        EXPECT_FALSE(platform::isDark(w));
    }
    desktop_->setDark(true);
    EXPECT_TRUE(platform::isDark(first.get()));
    EXPECT_TRUE(platform::isDark(second.get()));

    // A window made afterwards keeps its own look until the next apply.
    auto later = window("Later");
    model.setTheme(ThemeChoice::light);
    EXPECT_FALSE(platform::isDark(later.get()));
    desktop_->setDark(false);
    model.setTheme(ThemeChoice::dark);
    EXPECT_TRUE(platform::isDark(later.get()));
}

TEST_F(WindowsTest, ReassigningTheSameThemeAppliesNothing)
{
    BreathModel model;
    model.setTheme(ThemeChoice::dark);
    auto fresh = window("Fresh");
    model.setTheme(ThemeChoice::dark);
    EXPECT_FALSE(platform::isDark(fresh.get()));
}
