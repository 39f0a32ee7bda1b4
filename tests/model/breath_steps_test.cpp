// What a breath writes and plays at each phase change, and what the shortcut and a halt do
// around its ends, on the virtual clock with recording fakes.
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "support/ModelFixture.h"

#include <vector>

namespace {

using Step = BreathModel::Step;

// The model's phase fields and the tones played so far, as one observer sees them.
struct Seen {
    double began;
    double duration;
    Step step;
    size_t tones;
    friend bool operator==(const Seen &, const Seen &) = default;
};

} // namespace

class BreathStepsTest : public ModelFixture {
protected:
    void TearDown() override
    {
        model_.reset();
        shortcut_.unregisterAll();
    }

    Seen seen() const
    {
        return {model_->breath().phaseBegan(), model_->breath().phaseDuration(),
                model_->breath().step(), sounds_.played.size()};
    }
};

// Each phase writes its start time, then its length, then its step, and only then plays
// its tone: an observer woken by the step finds the timing of the phase already in place.
TEST_F(BreathStepsTest, APhaseWritesItsBeginningThenItsLengthThenItsStepThenPlays)
{
    model_->settings().setSoundOn(true);
    model_->breath().start();
    queue_.runDue();
    ASSERT_EQ(model_->breath().step(), Step::inhale);
    queue_.advance(3.9);

    // willChange fires before each value is stored: what it sees, plus the state after the
    // turn, shows one field moving at a time.
    std::vector<Seen> before;
    QObject::connect(model_.get(), &BreathModel::willChange, [&] { before.push_back(seen()); });
    const Seen inhale = seen();
    queue_.advance(0.2);
    const Seen exhale = seen();
    ASSERT_EQ(exhale.step, Step::exhale);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], inhale);
    EXPECT_EQ(before[1], (Seen{exhale.began, inhale.duration, Step::inhale, inhale.tones}));
    EXPECT_EQ(before[2], (Seen{exhale.began, 6.0, Step::inhale, inhale.tones}));
    EXPECT_EQ(exhale.tones, inhale.tones + 1) << "the tone follows the step";
    EXPECT_EQ(sounds_.played.back(), (std::pair<QString, float>{"Tink", 0.3f}));
}

// Halted two seconds into an exhale with the sound on: the breath's later phase changes
// never come, so no tone plays after the halt.
TEST_F(BreathStepsTest, NoToneAfterAHaltTwoSecondsIntoAnExhale)
{
    model_->settings().setSoundOn(true);
    model_->breath().start();
    queue_.runDue();
    queue_.advance(6);
    ASSERT_EQ(model_->breath().step(), Step::exhale);
    ASSERT_EQ(sounds_.played,
              (std::vector<std::pair<QString, float>>{{"Pop", 0.3f}, {"Tink", 0.3f}}));
    model_->breath().halt();
    queue_.advance(70);
    EXPECT_EQ(sounds_.played.size(), 2u);
    EXPECT_EQ(model_->breath().step(), Step::idle);
}

// The shortcut pressed while the finished screen lingers starts a new breath at once,
// and the old linger does not hide the new breath's panel.
TEST_F(BreathStepsTest, TheShortcutDuringTheFinishedScreenStartsANewBreath)
{
    BreathModel &shared = *model_;
    ASSERT_TRUE(shortcut_.use(16, BreathHotKey::command, true));
    shared.breath().start();
    queue_.runDue();
    queue_.advance(60.5);
    ASSERT_EQ(shared.breath().step(), Step::done);

    ASSERT_EQ(hotKeys_.press(16, BreathHotKey::command), platform::HotKeyService::noError);
    queue_.advance(0.01);
    EXPECT_EQ(shared.breath().step(), Step::inhale);
    EXPECT_EQ(stage_.presented, 2);
    queue_.advance(2); // past the end of the old linger
    EXPECT_EQ(shared.breath().step(), Step::inhale);
    EXPECT_EQ(stage_.hidden, 0);
    shared.breath().halt();
}
