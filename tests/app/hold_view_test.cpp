// What a hold looks like wherever a breath shows: the panel's sphere and word, the tray
// item, the brand mark; and the texts that name a breath longer than a minute.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/sphere/BreathMark.h"
#include "app/sphere/BreathSphereView.h"
#include "app/tray/MenuView.h"
#include "app/tray/TrayIcon.h"
#include "app/update/UpdateCenter.h"
#include "support/BreathViewFixture.h"
#include "support/RecordingStage.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSystemTrayIcon>

namespace {

using Step = BreathModel::Step;

// The fill of the sphere and of every one of its particles at `now`.
std::vector<double> fills(const BreathSphere &sphere, double now)
{
    const BreathSphere::Sample sample = sphere.sample(now);
    std::vector<double> all{sample.fill};
    for (const BreathSphere::Particle &particle : BreathSphere::particles())
        all.push_back(BreathSphere::fill(sample, particle.lag));
    return all;
}

bool allAre(const std::vector<double> &values, double expected)
{
    return std::all_of(values.begin(), values.end(),
                       [&](double v) { return std::abs(v - expected) < 1e-12; });
}

} // namespace

class HoldViewTest : public BreathViewFixture {};

// Through a whole hold the cloud stays as full (or as empty) as the phase before left it,
// every particle at rest, and the word is "Hold"; the particles' drift goes on.
TEST_F(HoldViewTest, TheCloudKeepsItsSizeThroughAHold)
{
    struct Case {
        Step step;
        LanguageChoice language;
        double fill;
        const char *word;
    };
    const Case cases[] = {{Step::holdFull, LanguageChoice::en, 1, "Hold"},
                          {Step::holdEmpty, LanguageChoice::en, 0, "Hold"},
                          {Step::holdFull, LanguageChoice::zh, 1, "屏息"},
                          {Step::holdEmpty, LanguageChoice::zh, 0, "屏息"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.step));
        model_->settings().setLanguageChoice(c.language);
        const double began = queue_.now();
        model_->breath().setPhaseBegan(began);
        model_->breath().setPhaseDuration(7);
        model_->breath().setStep(c.step);
        settle();
        auto *sphereView = view_->findChild<BreathSphereView *>();
        ASSERT_TRUE(sphereView->isVisibleTo(view_.get()));
        const BreathSphere &sphere = sphereView->sphere();
        EXPECT_EQ(sphere.word, c.word);
        EXPECT_EQ(sphereView->accessibleName(), c.word);
        for (const double into : {0.0, 0.3, 3.5, 6.99, 7.0, 9.0})
            EXPECT_TRUE(allAre(fills(sphere, began + into), c.fill)) << into << " s in";
        // The particles still drift: two moments of the hold are two different frames.
        const QSizeF size(BreathSphere::side, BreathSphere::side);
        const auto at = [&](double into) {
            const double now = began + into;
            return BreathSphere::discs(sphere.sample(now), BreathSphere::clockAt(now), size,
                                       sphere.skin)[0];
        };
        EXPECT_NE(at(1).x, at(2).x);
    }
}

// A hold continues the cloud exactly where the phase before it ended.
TEST_F(HoldViewTest, AHoldBeginsWithTheCloudThePhaseBeforeLeft)
{
    model_->settings().setRhythm(BreathRhythm::box);
    model_->breath().start();
    queue_.runDue();
    settle();
    auto *sphereView = view_->findChild<BreathSphereView *>();
    const BreathSphere inhale = sphereView->sphere();
    const double turn = inhale.started + 4;
    queue_.advance(4);
    settle();
    ASSERT_EQ(model_->breath().step(), Step::holdFull);
    EXPECT_EQ(fills(inhale, turn), fills(sphereView->sphere(), turn));
    queue_.advance(4);
    settle();
    const BreathSphere exhale = sphereView->sphere();
    queue_.advance(4);
    settle();
    ASSERT_EQ(model_->breath().step(), Step::holdEmpty);
    EXPECT_EQ(fills(exhale, turn + 8), fills(sphereView->sphere(), turn + 8));
}

TEST(HoldTray, TheTrayItemKeepsTheCloudOfThePhaseBefore)
{
    EXPECT_EQ(trayStateOf(Step::holdFull), TrayState::inhale);
    EXPECT_EQ(trayStateOf(Step::holdEmpty), TrayState::exhale);
}

class HoldTrayTest : public TestPlatform {};

TEST_F(HoldTrayTest, TheTrayLabelSaysHold)
{
    NuvelApp app(services(), UpdateLookup::Endpoint{});
    app.model().breath().setStep(Step::holdEmpty);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.trayIcon()->toolTip(), "Hold");
    app.model().settings().setLanguageChoice(LanguageChoice::zh);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.trayIcon()->toolTip(), "屏息");
}

// The brand mark breathes the chosen rhythm on the absolute clock, holds and all.
TEST(HoldMark, TheMarkBreathesTheRhythmWithItsHolds)
{
    const RhythmTimes box{4, 4, 4, 4};
    // A moment where a sixteen-second cycle of the absolute clock begins.
    const double cycle = BreathSphere::clockEpoch + 16 * 1000;
    struct Case {
        double second;
        bool inhaling;
        double fill; // -1: between the ends
    };
    const Case cases[] = {{0, true, 0},    {2, true, -1},    {4.5, true, 1},  {7.9, true, 1},
                          {10, false, -1}, {12.5, false, 0}, {15.9, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second);
        const double now = cycle + c.second;
        const BreathSphere sphere = BreathMark::sphereAt(now, BreathSkin::teal, box);
        EXPECT_EQ(sphere.inhaling, c.inhaling);
        EXPECT_TRUE(sphere.word.isEmpty());
        if (c.fill < 0) {
            EXPECT_GT(sphere.sample(now).fill, 0.05);
            EXPECT_LT(sphere.sample(now).fill, 0.95);
        } else {
            EXPECT_TRUE(allAre(fills(sphere, now), c.fill));
        }
    }
    // The default rhythm is the ten-second cycle the mark always breathed.
    for (const double second : {0.0, 3.0, 4.0, 9.5}) {
        const double now = BreathSphere::clockEpoch + 10 * 1000 + second;
        const BreathSphere calm = BreathMark::sphereAt(now, BreathSkin::teal, RhythmTimes{});
        EXPECT_EQ(calm.inhaling, second < 4);
        EXPECT_EQ(calm.duration, second < 4 ? 4 : 6);
        EXPECT_EQ(calm.started, now - (second < 4 ? second : second - 4));
    }
}

// The idle and finished screens, and the tray window, name the chosen length.
TEST_F(HoldViewTest, TheTextsNameTheLength)
{
    struct Case {
        int minutes;
        LanguageChoice language;
        const char *idle;
        const char *done;
        const char *menu;
    };
    const Case cases[] = {
        {3, LanguageChoice::en, "Breathe for three minutes.", "Those three minutes are done.",
         "Breathe for three minutes"},
        {10, LanguageChoice::en, "Breathe for ten minutes.", "Those ten minutes are done.",
         "Breathe for ten minutes"},
        {5, LanguageChoice::zh, "跟着呼吸五分钟。", "这五分钟到了。", "跟着呼吸五分钟"},
        {1, LanguageChoice::zh, "跟着呼吸一分钟。", "这一分钟到了。", "跟着呼吸一分钟"},
        {1, LanguageChoice::en, "Breathe for one minute.", "That minute is done.",
         "Breathe for one minute"},
    };
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, desktop_);
    MenuView menu(*model_, updates, [](const QString &) {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idle);
        model_->settings().setLanguageChoice(c.language);
        model_->settings().setMinutes(c.minutes);
        model_->breath().setStep(Step::idle);
        settle();
        const auto texts = [&] {
            QStringList all;
            for (const QLabel *label : view_->findChildren<QLabel *>())
                if (label->isVisibleTo(view_.get()))
                    all << label->text();
            return all;
        };
        EXPECT_TRUE(texts().contains(c.idle)) << texts().join('|').toStdString();
        EXPECT_EQ(menu.subtitle(), c.menu);
        model_->breath().setStep(Step::done);
        settle();
        EXPECT_TRUE(texts().contains(c.done)) << texts().join('|').toStdString();
    }
}
