#include "app/core/BreathTask.h"
#include "app/model/BreathModel.h"
#include "support/ModelFixture.h"

#include <vector>

namespace {

using Step = BreathModel::Step;

// One write to the model's phase fields, with the virtual time it happened at.
struct Write {
    double at;
    Step step;
    double duration;
    double began;
};

} // namespace

class BreathTimingTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        start_ = queue_.now();
        QObject::connect(model_.get(), &BreathModel::willChange, [this] { pendingWrite_ = true; });
    }

    // Records the model's phase after every change, as a view would see it.
    void record()
    {
        if (!pendingWrite_)
            return;
        pendingWrite_ = false;
        const Write now{queue_.now() - start_, model_->breath().step(),
                        model_->breath().phaseDuration(), model_->breath().phaseBegan() - start_};
        if (writes_.empty() || writes_.back().step != now.step || writes_.back().began != now.began)
            writes_.push_back(now);
    }

    // Advances virtual time in small steps, recording the phases as they come.
    void advance(double seconds)
    {
        const double end = queue_.now() + seconds;
        while (queue_.now() < end - 1e-9) {
            queue_.advance(std::min(0.05, end - queue_.now()));
            record();
        }
    }

    double start_ = 0;
    bool pendingWrite_ = false;
    std::vector<Write> writes_;
};

TEST_F(BreathTimingTest, AnUndisturbedBreath)
{
    model_->breath().start();
    EXPECT_EQ(model_->breath().step(), Step::idle) << "the breath begins on the next turn";
    advance(0.001);
    ASSERT_EQ(stage_.presented, 1);

    advance(62);
    ASSERT_EQ(writes_.size(), 14u);
    for (int cycle = 0; cycle < 6; ++cycle) {
        const Write &inhale = writes_[size_t(2 * cycle)];
        const Write &exhale = writes_[size_t(2 * cycle + 1)];
        EXPECT_EQ(inhale.step, Step::inhale);
        EXPECT_DOUBLE_EQ(inhale.began, 10.0 * cycle);
        EXPECT_EQ(inhale.duration, 4.0);
        EXPECT_EQ(exhale.step, Step::exhale);
        EXPECT_DOUBLE_EQ(exhale.began, 10.0 * cycle + 4);
        EXPECT_EQ(exhale.duration, 6.0);
    }
    EXPECT_EQ(writes_[12].step, Step::done);
    EXPECT_NEAR(writes_[12].at, 60.0, 0.05);
    EXPECT_DOUBLE_EQ(writes_[12].began, 54.0) << "done keeps the last exhale's values";
    EXPECT_EQ(writes_[12].duration, 6.0);
    EXPECT_EQ(writes_[13].step, Step::idle);
    EXPECT_NEAR(writes_[13].at, 61.2, 0.05);
    EXPECT_EQ(stage_.hidden, 1);
    ASSERT_TRUE(model_->breath().task()) << "the finished task is kept";
    EXPECT_TRUE(model_->breath().task()->isFinished());
    EXPECT_EQ(queue_.pending(), 0u);
}

// A busy machine runs some turns of the loop late; each late phase change must not push
// the ones after it: every change still falls at its place on the breath's timeline.
TEST_F(BreathTimingTest, LateTurnsDoNotShiftLaterPhases)
{
    queue_.deliverLate(0.05, 5); // the first five waits end 50 ms late
    model_->breath().start();
    queue_.runDue();
    // The times of the phase changes since the breath began: one change writes its fields
    // in one turn of the loop, so distinct write times are distinct changes.
    std::vector<double> changes;
    const double began = queue_.monotonicNow();
    QObject::connect(model_.get(), &BreathModel::willChange, [&] {
        const double at = queue_.monotonicNow() - began;
        if (changes.empty() || at > changes.back() + 1e-9)
            changes.push_back(at);
    });
    // The wall clock is set back an hour mid-breath: the timeline does not notice.
    queue_.advance(25);
    queue_.setWallClockBy(-3600);
    queue_.advance(40);

    ASSERT_EQ(changes.size(), 13u);
    // After the first inhale: exhale at 4, inhale at 10, ... exhale at 54, done, hidden.
    const auto ideal = [](size_t change) {
        if (change == 12)
            return 60.0;
        if (change == 13)
            return 61.2;
        return 10.0 * double(change / 2) + (change % 2 ? 4.0 : 0.0);
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        const size_t change = i + 1;
        const double late = changes[i] - ideal(change);
        EXPECT_NEAR(late, change <= 5 ? 0.05 : 0.0, 1e-6)
            << "change " << change << " at " << changes[i];
    }
    EXPECT_EQ(model_->breath().step(), Step::idle);
    EXPECT_EQ(stage_.hidden, 1);
}

TEST_F(BreathTimingTest, HaltTwoSecondsIntoAnExhale)
{
    model_->breath().start();
    advance(6);
    ASSERT_EQ(model_->breath().step(), Step::exhale);
    model_->breath().halt();
    EXPECT_EQ(model_->breath().step(), Step::idle);
    EXPECT_FALSE(model_->breath().task());
    const size_t writes = writes_.size();
    pendingWrite_ = false;
    advance(70);
    EXPECT_EQ(writes_.size(), writes);
    EXPECT_EQ(model_->breath().step(), Step::idle);
    EXPECT_EQ(model_->breath().phaseDuration(), 6.0);
    EXPECT_EQ(stage_.hidden, 0) << "callers hide the panel, not the breath";
    EXPECT_EQ(queue_.pending(), 0u);
}

TEST_F(BreathTimingTest, HaltDuringDone)
{
    model_->breath().start();
    advance(60.5);
    ASSERT_EQ(model_->breath().step(), Step::done);
    model_->breath().halt();
    EXPECT_EQ(model_->breath().step(), Step::idle);
    advance(5);
    EXPECT_EQ(stage_.hidden, 0);
    EXPECT_EQ(queue_.pending(), 0u);
}

TEST_F(BreathTimingTest, StartDuringDoneBeginsAgainWithoutTheOldLinger)
{
    model_->breath().start();
    advance(60.5);
    ASSERT_EQ(model_->breath().step(), Step::done);
    model_->breath().start();
    advance(0.01);
    EXPECT_EQ(model_->breath().step(), Step::inhale);
    EXPECT_EQ(stage_.presented, 2);
    // Past the moment the old linger would have ended: no hide, no idle.
    advance(2);
    EXPECT_EQ(model_->breath().step(), Step::inhale);
    EXPECT_EQ(stage_.hidden, 0);
    advance(60);
    EXPECT_EQ(model_->breath().step(), Step::idle);
    EXPECT_EQ(stage_.hidden, 1);
}

TEST_F(BreathTimingTest, HaltBeforeTheBreathBeginsShowsNothing)
{
    model_->breath().start();
    model_->breath().halt();
    advance(1);
    EXPECT_EQ(stage_.presented, 0);
    EXPECT_EQ(model_->breath().step(), Step::idle);
}

TEST_F(BreathTimingTest, TonesFollowTheSoundSettingAtEachPhaseChange)
{
    model_->settings().setSoundOn(true);
    model_->breath().start();
    advance(62);
    EXPECT_EQ(sounds_.count("Pop"), 6);
    EXPECT_EQ(sounds_.count("Tink"), 6);
    ASSERT_EQ(sounds_.played.size(), 12u);
    for (const auto &[name, volume] : sounds_.played)
        EXPECT_FLOAT_EQ(volume, 0.3f);
    EXPECT_EQ(sounds_.played.front().first, "Pop");
    EXPECT_EQ(sounds_.played.back().first, "Tink");

    // Switched off during the first exhale, on again during the third inhale.
    sounds_.played.clear();
    model_->settings().setSoundOn(false);
    model_->breath().start();
    advance(5);
    EXPECT_TRUE(sounds_.played.empty());
    advance(17);
    model_->settings().setSoundOn(true);
    EXPECT_TRUE(sounds_.played.empty());
    advance(2);
    ASSERT_EQ(sounds_.played.size(), 1u) << "the next phase change plays its tone";
    EXPECT_EQ(sounds_.played.front().first, "Tink");
}

namespace {

// One phase change of a breath: its step and when it came, in seconds since the breath
// began; for a phase, also when the model says it began, on the same scale.
struct Change {
    Step step;
    double at;
    double began;
};

std::ostream &operator<<(std::ostream &out, const Change &change)
{
    return out << toString(change.step) << " at " << change.at << " (began " << change.began << ")";
}

// Every phase change the model goes through, each dated by the write that completed it
// (the step, written last; no step follows itself). It looks between one write and the
// next, so changes written in one instant, as a burst would write them, are each seen.
class ChangeLog {
public:
    ChangeLog(const BreathModel &model, const fakes::VirtualQueue &queue)
        : model_(model)
        , queue_(queue)
        , wallStart_(queue.now())
        , start_(queue.monotonicNow())
        , step_(model.breath().step())
    {
        connection_ = QObject::connect(&model, &BreathModel::willChange, [this] {
            look();
            lastWrite_ = queue_.monotonicNow() - start_;
        });
    }
    ~ChangeLog() { QObject::disconnect(connection_); }

    const std::vector<Change> &changes()
    {
        look();
        return changes_;
    }

private:
    void look()
    {
        if (model_.breath().step() == step_)
            return;
        step_ = model_.breath().step();
        changes_.push_back({step_, lastWrite_, model_.breath().phaseBegan() - wallStart_});
    }

    const BreathModel &model_;
    const fakes::VirtualQueue &queue_;
    double wallStart_;
    double start_;
    Step step_;
    double lastWrite_ = 0;
    std::vector<Change> changes_;
    QMetaObject::Connection connection_;
};

// The phase changes of an undisturbed one-minute breath of `times`.
std::vector<Change> undisturbed(const RhythmTimes &times)
{
    const std::pair<Step, double> cycle[] = {{Step::inhale, times.inhale},
                                             {Step::holdFull, times.holdFull},
                                             {Step::exhale, times.exhale},
                                             {Step::holdEmpty, times.holdEmpty}};
    std::vector<Change> changes;
    double at = 0;
    const int cycles = BreathLength::cycles(1, times);
    for (int i = 0; i < cycles; ++i)
        for (const auto &[step, seconds] : cycle) {
            if (seconds > 0)
                changes.push_back({step, at, at});
            at += seconds;
        }
    const double lastBegan = changes.back().began;
    changes.push_back({Step::done, at, lastBegan});
    changes.push_back({Step::idle, at + BreathTask::lingerSeconds, lastBegan});
    return changes;
}

} // namespace

// A process stopped mid-breath (SIGSTOP, a debugger, a machine swapping) wakes with every
// deadline the stop covered behind it. The breath takes the stop as a pause: the change
// that fell due is written once, at the wake-up, with at most its own tone; the phase it
// begins keeps its whole length and every later change comes that much later. A wake-up
// a little late, as on a busy machine, moves nothing after it.
TEST_F(BreathTimingTest, AStallIsAPauseNotAReplay)
{
    const struct {
        const char *name;
        BreathRhythm rhythm;
        double stallAt; // seconds into the breath
        double stallFor;
        // How much later than undisturbed the changes after the first one due come.
        double shift;
    } cases[] = {
        {"shorter than a phase, over before its end", BreathRhythm::calm, 1, 2, 0},
        {"a little late, as on a busy machine", BreathRhythm::calm, 3.9, 0.2, 0},
        {"shorter than a phase, past its end", BreathRhythm::calm, 3, 3, 2},
        {"longer than a phase", BreathRhythm::calm, 1, 20, 17},
        {"longer than several phases", BreathRhythm::calm, 1, 45, 42},
        {"through the last exhale's end", BreathRhythm::calm, 55, 20, 15},
        {"during the finished screen", BreathRhythm::calm, 60.5, 10, 9.3},
        {"in a hold", BreathRhythm::box, 5, 10, 7},
        {"in an inhale that a hold follows: no tone", BreathRhythm::box, 1, 10, 7},
    };
    model_->settings().setSoundOn(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model_->settings().setRhythm(c.rhythm);
        sounds_.played.clear();
        const int hiddenBefore = stage_.hidden;
        model_->breath().start();
        ChangeLog log(*model_, queue_);
        queue_.runDue();
        queue_.advance(c.stallAt);
        queue_.freeze(c.stallFor);
        const size_t tonesBefore = sounds_.played.size();
        queue_.runDue(); // the wake-up: whatever fell due during the stall
        EXPECT_LE(sounds_.played.size() - tonesBefore, 1u) << "at most one tone on waking";
        queue_.advance(200);

        // The undisturbed breath, with the change first due in the stall at the wake-up
        // (or at its own time, if that is later) and the rest shifted.
        const double wake = c.stallAt + c.stallFor;
        std::vector<Change> expected = undisturbed(model_->settings().rhythmTimes());
        bool first = true;
        int tones = 0;
        for (Change &change : expected) {
            tones += change.step == Step::inhale || change.step == Step::exhale;
            if (change.at < c.stallAt)
                continue;
            change.at = first ? std::max(change.at, wake) : change.at + c.shift;
            change.began = change.at;
            first = false;
        }
        // The finished screen keeps the last phase's beginning.
        const size_t last = expected.size() - 3;
        expected[last + 1].began = expected[last + 2].began = expected[last].began;

        const std::vector<Change> &seen = log.changes();
        ASSERT_EQ(seen.size(), expected.size()) << "every phase once, none twice";
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].step, expected[i].step) << "change " << i << ": " << seen[i];
            EXPECT_NEAR(seen[i].at, expected[i].at, 1e-6) << "change " << i << ": " << seen[i];
            EXPECT_NEAR(seen[i].began, expected[i].began, 1e-6)
                << "change " << i << ": " << seen[i];
        }
        EXPECT_EQ(int(sounds_.played.size()), tones) << "each phase's tone once";
        EXPECT_EQ(stage_.hidden, hiddenBefore + 1);
        EXPECT_EQ(queue_.pending(), 0u);
    }
}
