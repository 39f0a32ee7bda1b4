// Each rhythm's whole breath on the virtual clock: where every phase starts, its word and
// tone, how many cycles fit in the length, and when the finished screen comes and goes.
#include "app/core/BreathTask.h"
#include "app/model/BreathModel.h"
#include "support/ModelFixture.h"

#include <QStringList>
#include <vector>

namespace {

using Step = BreathModel::Step;

// A phase as the model showed it: when it began (seconds since the breath began, on the
// model's own clock and on the virtual clock that ran it), its step, length and word, and
// the tone it played.
struct Phase {
    double began;
    Step step;
    double duration;
    QString word;
    QString tone;
    friend bool operator==(const Phase &, const Phase &) = default;
};

std::ostream &operator<<(std::ostream &out, const Phase &phase)
{
    return out << toString(phase.step) << " at " << phase.began << " for " << phase.duration
               << " \"" << phase.word.toStdString() << "\" tone \"" << phase.tone.toStdString()
               << '"';
}

// The phases of one cycle, in order, with their lengths.
using Cycle = std::vector<std::pair<Step, double>>;

struct Case {
    const char *name;
    BreathRhythm rhythm;
    RhythmTimes custom;
    int minutes;
    Cycle cycle;
    int cycles;
    double doneAt;
};

QString wordOf(Step step, bool chinese)
{
    switch (step) {
    case Step::inhale:
        return chinese ? "吸气" : "Inhale";
    case Step::exhale:
        return chinese ? "呼气" : "Exhale";
    case Step::holdFull:
    case Step::holdEmpty:
        return chinese ? "屏息" : "Hold";
    default:
        return {};
    }
}

QString toneOf(Step step)
{
    return step == Step::inhale ? "Pop" : step == Step::exhale ? "Tink" : "";
}

// What the case says the breath is, written out phase by phase.
std::vector<Phase> expectedPhases(const Case &c, bool chinese)
{
    std::vector<Phase> phases;
    double at = 0;
    for (int i = 0; i < c.cycles; ++i) {
        for (const auto &[step, seconds] : c.cycle) {
            phases.push_back({at, step, seconds, wordOf(step, chinese), toneOf(step)});
            at += seconds;
        }
    }
    return phases;
}

} // namespace

class RhythmTimelineTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        model_->settings().setSoundOn(true);
    }

    // Runs one breath to its end, noting each phase as an observer of the model sees it,
    // and when the finished screen began and ended.
    void breathe(double seconds)
    {
        phases_.clear();
        doneAt_ = idleAt_ = -1;
        const size_t tonesBefore = sounds_.played.size();
        model_->breath().start();
        queue_.runDue();
        const double start = queue_.now();
        const double startMonotonic = queue_.monotonicNow();
        const auto note = [&] {
            const Step step = model_->breath().step();
            const double at = queue_.monotonicNow() - startMonotonic;
            if (model_->breath().running()) {
                const double began = model_->breath().phaseBegan() - start;
                if (phases_.empty() || phases_.back().began != began) {
                    EXPECT_DOUBLE_EQ(at, began) << "the phase began when the model says";
                    const size_t tones = sounds_.played.size() - tonesBefore;
                    const QString tone =
                        tones > tonesPlayed_ ? sounds_.played.back().first : QString();
                    tonesPlayed_ = tones;
                    phases_.push_back({began, step, model_->breath().phaseDuration(),
                                       phaseWord(*model_).value(), tone});
                }
            } else if (step == Step::done && doneAt_ < 0) {
                doneAt_ = at;
            }
        };
        // The linger's end falls between two looks: it is the breath's last write.
        const QMetaObject::Connection lastWrite =
            QObject::connect(model_.get(), &BreathModel::willChange,
                             [&] { idleAt_ = queue_.monotonicNow() - startMonotonic; });
        tonesPlayed_ = 0;
        note();
        // Every deadline is a whole number of half seconds from the start.
        for (double t = 0; t < seconds; t += 0.25) {
            queue_.advance(0.25);
            note();
        }
        QObject::disconnect(lastWrite);
    }

    std::vector<Phase> phases_;
    size_t tonesPlayed_ = 0;
    double doneAt_ = -1;
    double idleAt_ = -1;
};

TEST_F(RhythmTimelineTest, EachRhythmAndLengthRunsItsWholeTimeline)
{
    const RhythmTimes noCustom;
    // clang-format off
    const Case cases[] = {
        {"calm", BreathRhythm::calm, noCustom, 1,
         {{Step::inhale, 4}, {Step::exhale, 6}}, 6, 60},
        {"box", BreathRhythm::box, noCustom, 1,
         {{Step::inhale, 4}, {Step::holdFull, 4}, {Step::exhale, 4}, {Step::holdEmpty, 4}}, 3, 48},
        {"4-7-8", BreathRhythm::fourSevenEight, noCustom, 1,
         {{Step::inhale, 4}, {Step::holdFull, 7}, {Step::exhale, 8}}, 3, 57},
        {"coherent", BreathRhythm::coherent, noCustom, 1,
         {{Step::inhale, 5.5}, {Step::exhale, 5.5}}, 5, 55},
        {"custom, hold after the exhale only", BreathRhythm::custom, {3.5, 0, 5, 1.5}, 1,
         {{Step::inhale, 3.5}, {Step::exhale, 5}, {Step::holdEmpty, 1.5}}, 6, 60},
        {"custom, longer than the length: one cycle", BreathRhythm::custom, {20, 20, 20, 20}, 1,
         {{Step::inhale, 20}, {Step::holdFull, 20}, {Step::exhale, 20}, {Step::holdEmpty, 20}},
         1, 80},
        {"calm, three minutes", BreathRhythm::calm, noCustom, 3,
         {{Step::inhale, 4}, {Step::exhale, 6}}, 18, 180},
        {"4-7-8, five minutes", BreathRhythm::fourSevenEight, noCustom, 5,
         {{Step::inhale, 4}, {Step::holdFull, 7}, {Step::exhale, 8}}, 15, 285},
        {"box, ten minutes", BreathRhythm::box, noCustom, 10,
         {{Step::inhale, 4}, {Step::holdFull, 4}, {Step::exhale, 4}, {Step::holdEmpty, 4}}, 37,
         592},
        {"the custom lengths wait until custom is chosen", BreathRhythm::coherent,
         {9, 9, 9, 9}, 1, {{Step::inhale, 5.5}, {Step::exhale, 5.5}}, 5, 55},
    };
    // clang-format on
    bool chinese = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chinese = !chinese;
        model_->settings().setLanguageChoice(chinese ? LanguageChoice::zh : LanguageChoice::en);
        model_->settings().setRhythm(c.rhythm);
        model_->settings().setRhythmCustom(c.custom);
        model_->settings().setMinutes(c.minutes);
        const int hiddenBefore = stage_.hidden;
        breathe(c.doneAt + 3);

        const std::vector<Phase> expected = expectedPhases(c, chinese);
        ASSERT_EQ(phases_.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(phases_[i], expected[i]) << "phase " << i;
        EXPECT_DOUBLE_EQ(doneAt_, c.doneAt);
        EXPECT_NEAR(idleAt_, c.doneAt + BreathTask::lingerSeconds, 1e-6);
        EXPECT_EQ(stage_.hidden, hiddenBefore + 1) << "the panel is hidden at the end";
        EXPECT_EQ(model_->breath().step(), Step::idle);
        EXPECT_EQ(queue_.pending(), 0u);
    }
}

// A breath keeps the rhythm and the length it began with; the next one takes the new.
TEST_F(RhythmTimelineTest, ChangingTheRhythmMidBreathWaitsForTheNextBreath)
{
    model_->settings().setRhythm(BreathRhythm::box);
    model_->breath().start();
    queue_.runDue();
    queue_.advance(5);
    ASSERT_EQ(model_->breath().step(), Step::holdFull);
    model_->settings().setRhythm(BreathRhythm::calm);
    model_->settings().setMinutes(3);
    queue_.advance(4);
    EXPECT_EQ(model_->breath().step(), Step::exhale);
    EXPECT_EQ(model_->breath().phaseDuration(), 4.0);
    queue_.advance(40);
    EXPECT_EQ(model_->breath().step(), Step::done) << "box's three cycles end at 48 s";

    breathe(183);
    EXPECT_EQ(phases_.size(), 36u);
    EXPECT_DOUBLE_EQ(doneAt_, 180);
}

// A hold is silent and the turn into it writes like any phase: its beginning, its length,
// then its step. Halting during a hold ends the breath there.
TEST_F(RhythmTimelineTest, AHoldIsSilentAndHaltsLikeAnyPhase)
{
    model_->settings().setRhythm(BreathRhythm::fourSevenEight);
    model_->breath().start();
    queue_.runDue();
    ASSERT_EQ(sounds_.played.size(), 1u);
    std::vector<Step> order;
    QObject::connect(model_.get(), &BreathModel::willChange,
                     [&] { order.push_back(model_->breath().step()); });
    queue_.advance(4);
    ASSERT_EQ(model_->breath().step(), Step::holdFull);
    EXPECT_EQ(sounds_.played.size(), 1u) << "no tone marks a hold";
    // phaseBegan and phaseDuration are written while the step is still the inhale.
    EXPECT_EQ(order, (std::vector<Step>{Step::inhale, Step::inhale, Step::inhale}));
    EXPECT_EQ(model_->breath().phaseDuration(), 7.0);
    EXPECT_TRUE(model_->breath().running());

    queue_.advance(2);
    model_->breath().halt();
    EXPECT_EQ(model_->breath().step(), Step::idle);
    queue_.advance(30);
    EXPECT_EQ(model_->breath().step(), Step::idle);
    EXPECT_EQ(sounds_.played.size(), 1u);
    EXPECT_EQ(queue_.pending(), 0u);
}
