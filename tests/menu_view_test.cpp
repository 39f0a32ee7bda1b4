#include "app/BreathModel.h"
#include "app/MenuView.h"
#include "app/UpdateCheck.h"
#include "platform/Appearance.h"
#include "platform/Platform.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

class RecordingStage final : public BreathStage {
public:
    int hidden = 0;
    void present(double) override {}
    void hide() override { ++hidden; }
};

// Gathers the labels first, then the buttons. isHidden() tells whether the widget itself was
// hidden, so a text counts even if a parent is not on screen.
QStringList visibleTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (!label->isHidden())
            texts << label->text();
    for (const QPushButton *button : root.findChildren<QPushButton *>())
        if (!button->isHidden())
            texts << button->text();
    return texts;
}

} // namespace

class MenuViewTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        model_ = std::make_unique<BreathModel>();
        model_->setStage(&stage_);
        view_ = std::make_unique<MenuView>(*model_, updates_, [](const QString &) {});
        view_->show();
    }
    void settle() { QCoreApplication::processEvents(); }

    RecordingStage stage_;
    std::unique_ptr<BreathModel> model_;
    UpdateCenter updates_;
    std::unique_ptr<MenuView> view_;
};

TEST_F(MenuViewTest, TheStatusFollowsTheBreath)
{
    using Step = BreathModel::Step;
    const std::tuple<Step, const char *, const char *> cases[] = {
        {Step::idle, "Breathe for one minute", "Start"},
        {Step::inhale, "Inhale", "End"},
        {Step::exhale, "Exhale", "End"},
        {Step::done, "Done", "Start"},
    };
    for (const auto &[step, subtitle, button] : cases) {
        // The step is set directly, so no breath has to run through its timing to reach each
        // status.
        model_->setStep(step);
        settle();
        const QStringList texts = visibleTexts(*view_);
        EXPECT_TRUE(texts.contains(subtitle)) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(button)) << texts.join('|').toStdString();
    }
    model_->setLanguageChoice(LanguageChoice::zh);
    model_->setStep(Step::idle);
    settle();
    EXPECT_TRUE(visibleTexts(*view_).contains("跟着呼吸一分钟"));
    EXPECT_TRUE(visibleTexts(*view_).contains("Super+Y 开始"));
    EXPECT_TRUE(visibleTexts(*view_).contains("Ctrl+, 设置"));
}

TEST_F(MenuViewTest, TheButtonStartsOrEndsAndHidesThePanel)
{
    QPushButton *startEnd = nullptr;
    for (QPushButton *button : view_->findChildren<QPushButton *>())
        if (button->text() == "Start")
            startEnd = button;
    ASSERT_TRUE(startEnd);
    startEnd->click();
    queue_->advance(0.1);
    EXPECT_EQ(model_->step(), BreathModel::Step::inhale);
    settle();
    EXPECT_EQ(startEnd->text(), "End");
    startEnd->click();
    EXPECT_EQ(model_->step(), BreathModel::Step::idle);
    EXPECT_EQ(stage_.hidden, 1);
}

TEST_F(MenuViewTest, TheShortcutHintFollowsANewShortcut)
{
    EXPECT_TRUE(visibleTexts(*view_).contains("Super+Y start"));
    // Code and modifiers are set separately, and the hint must show the final pair, Ctrl+Super+K,
    // not the pair in between.
    model_->setHotKeyCode(40);
    model_->setHotKeyModifiers(0x1100);
    settle();
    EXPECT_TRUE(visibleTexts(*view_).contains("Ctrl+Super+K start"));
}

TEST_F(MenuViewTest, TheUpdateNoticeOnlyWhileANewerVersionIsKnown)
{
    // Searches for the English word, so the Chinese notice at the end is looked up by its full
    // text instead.
    const auto notices = [this] {
        QStringList found;
        for (const QString &text : visibleTexts(*view_))
            if (text.contains("available"))
                found << text;
        return found;
    };
    for (const UpdateState &state : {UpdateState::idle(), UpdateState::checking(),
                                     UpdateState::current(), UpdateState::failed()}) {
        updates_.setState(state);
        settle();
        EXPECT_TRUE(notices().isEmpty()) << toString(state).toStdString();
    }
    updates_.setState(UpdateState::available("1.3", QUrl("https://example.org/nuvel")));
    settle();
    EXPECT_EQ(notices(), QStringList{"Version 1.3 is available"});
    model_->setLanguageChoice(LanguageChoice::zh);
    settle();
    EXPECT_TRUE(visibleTexts(*view_).contains("有新版本 1.3"));
}

TEST_F(MenuViewTest, ShowingAppliesTheTheme)
{
    QWidget other;
    other.show();
    model_->setTheme(ThemeChoice::dark);
    view_->hide();
    platform::setAppearance(&other, platform::Appearance::light);
    view_->show();
    EXPECT_TRUE(platform::isDark(&other));
}
