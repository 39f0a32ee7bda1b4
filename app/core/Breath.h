#pragma once

#include "app/core/BreathStage.h"
#include "app/core/PhaseSink.h"

#include <QObject>
#include <memory>

class BreathSettings;
class BreathTask;

namespace platform {
class MainQueue;
class SoundPlayer;
} // namespace platform

// The breath under way: its phase, when the phase began and how long it lasts, and the
// timeline that moves it on. Each assignment to a field sends willChange() once, also when
// the value does not change.
class Breath final : public QObject, public PhaseSink {
    Q_OBJECT
public:
    using Step = BreathStep;

    // A breath takes its rhythm and length from `settings` when it starts, waits on
    // `queue` and plays its tones on `sounds`.
    Breath(const BreathSettings &settings, platform::MainQueue &queue,
           platform::SoundPlayer &sounds, QObject *parent = nullptr);
    ~Breath() override;

    Step step() const { return step_; }
    double phaseDuration() const { return phaseDuration_; }
    // Wall-clock seconds since the Unix epoch.
    double phaseBegan() const { return phaseBegan_; }
    // The same moment on the clock's steady time (MainQueue::steadyNow), taken when
    // phaseBegan was set: what the cloud draws by, since the wall clock may be set while a
    // phase runs.
    double phaseBeganSteady() const { return phaseBeganSteady_; }
    // True while a breath is in one of its phases; false in idle and done.
    bool running() const { return step_ != Step::idle && step_ != Step::done; }

    // Written by the breath itself.
    void setStep(Step step) override;
    void setPhaseDuration(double seconds) override;
    // phaseBeganSteady follows it in the same assignment.
    void setPhaseBegan(double moment) override;

    // Starts a new breath, cancelling any earlier one.
    void start();
    // Ends the breath at once: step becomes idle. Callers hide the panel.
    void halt();
    // What the global shortcut does: during a breath, bring its panel forward without
    // restarting it; otherwise start a breath.
    void startOrPresent();
    // The panel that shows the breath, handed in by whoever made it; until then, and
    // after setStage(nullptr), breaths run unseen.
    void setStage(BreathStage *stage) { stage_ = stage; }
    BreathStage &stage() override { return stage_ ? *stage_ : unseen_; }
    // The running (or last finished) breath; none after halt.
    const BreathTask *task() const { return task_.get(); }
    // The clock the breath's moments are on (phaseBegan its wall clock, phaseBeganSteady
    // its steady time); views draw by its steady time.
    const platform::MainQueue &clock() const { return queue_; }

signals:
    // Sent before the new value is stored: a slot connected directly still reads the old
    // one.
    void willChange();

private:
    template <class T> void assign(T &field, T value)
    {
        emit willChange();
        field = std::move(value);
    }

    const BreathSettings &settings_;
    platform::MainQueue &queue_;
    platform::SoundPlayer &sounds_;
    Step step_ = Step::idle;
    double phaseDuration_ = 4.0;
    double phaseBegan_ = 0;
    double phaseBeganSteady_ = 0;
    std::unique_ptr<BreathTask> task_;
    BreathStage *stage_ = nullptr;
    // The stage while none is handed in: shows nothing.
    struct Unseen final : BreathStage {
        void present() override {}
        void hide() override {}
    } unseen_;
};

// What every start/end button does: during a breath, end it and hide its panel;
// otherwise start one.
void pressStartEnd(Breath &breath);
