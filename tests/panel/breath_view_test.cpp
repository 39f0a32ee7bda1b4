#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/sphere/BreathMark.h"
#include "app/sphere/BreathSphereView.h"
#include "support/BreathViewFixture.h"
#include "support/PaintCounter.h"
#include "support/RecordingStage.h"
#include "support/TestPlatform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QStringList visibleTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts << label->text();
    for (const QAbstractButton *button : root.findChildren<QAbstractButton *>())
        if (button->isVisibleTo(&root))
            texts << button->text();
    return texts;
}

} // namespace

class BreathViewTest : public BreathViewFixture {};

TEST_F(BreathViewTest, EachScreenInBothLanguages)
{
    using Step = BreathModel::Step;
    struct Case {
        Step step;
        LanguageChoice language;
        QStringList texts;
        const char *word;
    };
    // One row per screen reads best.
    // clang-format off
    const Case cases[] = {
        {Step::idle, LanguageChoice::en, {"Nuvel", "Breathe for one minute.", "Start", "Sound"}, ""},
        {Step::inhale, LanguageChoice::en, {"Esc to end", "End", "Sound"}, "Inhale"},
        {Step::exhale, LanguageChoice::en, {"Esc to end", "End", "Sound"}, "Exhale"},
        {Step::done, LanguageChoice::en, {"Done", "That minute is done.", "Start", "Sound"}, ""},
        {Step::idle, LanguageChoice::zh, {"澄息", "跟着呼吸一分钟。", "开始", "提示音"}, ""},
        {Step::inhale, LanguageChoice::zh, {"Esc 结束", "结束", "提示音"}, "吸气"},
        {Step::exhale, LanguageChoice::zh, {"Esc 结束", "结束", "提示音"}, "呼气"},
        {Step::done, LanguageChoice::zh, {"好了", "这一分钟到了。", "开始", "提示音"}, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(toString(c.step)) + " " + c.language.storedForm().toStdString());
        model_->settings().setLanguageChoice(c.language);
        model_->breath().setStep(c.step);
        settle();
        QStringList texts = visibleTexts(*view_);
        EXPECT_EQ(texts, c.texts);
        auto *sphere = view_->findChild<BreathSphereView *>();
        ASSERT_TRUE(sphere);
        EXPECT_EQ(sphere->isVisibleTo(view_.get()), c.word[0] != 0);
        if (c.word[0] != 0) {
            EXPECT_EQ(sphere->sphere().word, c.word);
        }
    }
}

TEST_F(BreathViewTest, TheSphereFollowsEachNewPhase)
{
    model_->settings().setSkin(BreathSkin::violet);
    model_->breath().setPhaseBegan(1234.5);
    model_->breath().setPhaseDuration(6);
    model_->breath().setStep(BreathModel::Step::exhale);
    settle();
    const BreathSphere &sphere = view_->findChild<BreathSphereView *>()->sphere();
    EXPECT_EQ(sphere.skin, BreathSkin::violet);
    EXPECT_EQ(sphere.started, 1234.5);
    EXPECT_EQ(sphere.duration, 6);
    EXPECT_FALSE(sphere.inhaling);
}

// The cloud and the brand mark draw on the queue's steady time: the wall clock set an hour
// forward or back during a phase (by hand, or NTP after a sleep) changes nothing they
// show, in that phase or in the next, while the phases' beginnings stay on the wall clock.
TEST_F(BreathViewTest, SettingTheWallClockLeavesTheCloudOnItsCourse)
{
    auto *sphere = view_->findChild<BreathSphereView *>();
    BreathMark mark(queue_, BreathSkin::teal, 96);
    const auto pictures = [&] {
        settle();
        return std::pair{sphere->grab().toImage(), mark.grab().toImage()};
    };
    double wallShift = 0;
    // What the screen would show now had nobody set the wall clock.
    const auto unshifted = [&] {
        queue_.setWallClockBy(-wallShift);
        const auto shown = pictures();
        queue_.setWallClockBy(wallShift);
        return shown;
    };
    const double wallStart = queue_.now();
    model_->breath().start();
    queue_.runDue();
    // After its first frames the sphere has settled how it paints (over its own backdrop
    // or not), so two pictures of one moment are alike.
    PaintCounter paints(sphere);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count >= 3; }, 5000));
    const struct {
        double at; // seconds into the breath
        double jump;
        BreathModel::Step step;
    } moments[] = {
        {1, 3600, BreathModel::Step::inhale},    {2, 0, BreathModel::Step::inhale},
        {2.5, -7200, BreathModel::Step::inhale}, {3, 0, BreathModel::Step::inhale},
        {6, 0, BreathModel::Step::exhale},
    };
    QImage lastCloud;
    double at = 0;
    for (const auto &moment : moments) {
        SCOPED_TRACE(moment.at);
        queue_.advance(moment.at - at);
        at = moment.at;
        queue_.setWallClockBy(moment.jump);
        wallShift += moment.jump;
        ASSERT_EQ(model_->breath().step(), moment.step);
        const auto shown = pictures();
        EXPECT_TRUE(shown == unshifted());
        EXPECT_NE(shown.first, lastCloud) << "the cloud moves on";
        lastCloud = shown.first;
    }
    // The exhale began at 4 s, an hour before that on the wall clock as it then stood.
    EXPECT_DOUBLE_EQ(model_->breath().phaseBegan(), wallStart + 4 - 3600);
}

TEST_F(BreathViewTest, TheButtonStartsOrEndsAndHidesThePanel)
{
    QPushButton *button = view_->findChild<QPushButton *>();
    button->click();
    queue_.advance(0.1);
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
    button->click();
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::idle);
    EXPECT_EQ(stage_.hidden, 1);
    // In the finished screen the button starts a new breath without hiding anything.
    model_->breath().setStep(BreathModel::Step::done);
    button->click();
    queue_.advance(0.1);
    EXPECT_EQ(model_->breath().step(), BreathModel::Step::inhale);
    EXPECT_EQ(stage_.hidden, 1);
}

// Where the first tone finds that none can sound, the checkbox says so from then on (the
// tone plays in the turn its phase begins, before the views refresh), and still holds the
// choice.
TEST_F(BreathViewTest, TheSoundCheckboxSaysWhenNoToneCanSound)
{
    QCheckBox *sound = view_->findChild<QCheckBox *>();
    model_->settings().setSoundOn(true);
    sounds_.tried = false;
    sounds_.loads = false;
    settle();
    EXPECT_EQ(sound->toolTip(), "");
    EXPECT_EQ(sound->accessibleDescription(), "");

    pressStartEnd(model_->breath());
    queue_.advance(0.1);
    ASSERT_EQ(sounds_.played.size(), 1u);
    settle();
    EXPECT_EQ(sound->toolTip(), "No sound on this system.");
    EXPECT_EQ(sound->accessibleDescription(), "No sound on this system.");
    EXPECT_TRUE(sound->isChecked());
    EXPECT_TRUE(sound->isEnabled());
}

// The sound server's answer comes a while after the tone: the checkbox follows it when it
// comes, both ways.
TEST_F(BreathViewTest, TheSoundCheckboxFollowsALateAnswer)
{
    QCheckBox *sound = view_->findChild<QCheckBox *>();
    model_->settings().setSoundOn(true);
    settle();
    ASSERT_TRUE(sounds_.playableChanged);
    sounds_.loads = false;
    sounds_.playableChanged();
    settle();
    EXPECT_EQ(sound->accessibleDescription(), "No sound on this system.");
    sounds_.loads = true;
    sounds_.playableChanged();
    settle();
    EXPECT_EQ(sound->accessibleDescription(), "");
    EXPECT_TRUE(sound->isChecked());
}

TEST_F(BreathViewTest, TheSoundCheckboxWritesTheModel)
{
    QCheckBox *sound = view_->findChild<QCheckBox *>();
    sound->click();
    EXPECT_TRUE(model_->settings().soundOn());
    EXPECT_TRUE(settingsFileText().contains("nuvel.soundOn=true"));
    model_->settings().setSoundOn(false);
    settle();
    EXPECT_FALSE(sound->isChecked());
}
