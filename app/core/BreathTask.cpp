#include "app/core/BreathTask.h"

#include "app/core/BreathSettings.h"
#include "app/core/BreathStage.h"
#include "app/core/PhaseSink.h"
#include "platform/SoundPlayer.h"

#include <QLoggingCategory>
#include <algorithm>

// Each phase change with its time since the breath began, for measuring how closely the
// breath keeps its timeline: QT_LOGGING_RULES="nuvel.breath.timing.debug=true".
Q_LOGGING_CATEGORY(breathTiming, "nuvel.breath.timing", QtInfoMsg)

namespace {

using Step = BreathStep;

} // namespace

BreathTask::BreathTask(PhaseSink &sink, const BreathSettings &settings, platform::MainQueue &queue,
                       platform::SoundPlayer &sounds)
    : sink_(sink)
    , settings_(settings)
    , queue_(queue)
    , sounds_(sounds)
{
    const RhythmTimes times = settings.rhythmTimes();
    const double inhaled = times.inhale;
    const double held = inhaled + times.holdFull;
    const double exhaled = held + times.exhale;
    phases_ = {{
        {Step::inhale, times.inhale, inhaled, "Pop"},
        {Step::holdFull, times.holdFull, held, nullptr},
        {Step::exhale, times.exhale, exhaled, "Tink"},
        {Step::holdEmpty, times.holdEmpty, exhaled + times.holdEmpty, nullptr},
    }};
    cycleSeconds_ = times.cycle();
    cycles_ = BreathLength::cycles(settings.minutes(), times);
}

BreathTask::~BreathTask()
{
    cancel();
}

void BreathTask::begin()
{
    schedule(0, &BreathTask::run);
}

void BreathTask::cancel()
{
    cancelled_ = true;
    if (pending_) {
        queue_.cancel(*pending_);
        pending_.reset();
        end();
    }
}

void BreathTask::waitUntil(double offset, void (BreathTask::*next)())
{
    // Reckoned from the breath's start, not from when this callback ran, so a late turn
    // of the loop delays one phase change and none after it.
    due_ = offset;
    afterWait_ = next;
    schedule(std::max(0.0, deadline() - queue_.monotonicNow()), &BreathTask::woke);
}

void BreathTask::woke()
{
    // Left as it is, a stall would leave every deadline it covered behind: the phases
    // they end would be written one after another at once, each with its tone.
    const double late = queue_.monotonicNow() - deadline();
    if (late > stallSeconds) {
        paused_ += late;
        qCDebug(breathTiming, "stalled %.3f ms", late * 1000.0);
    }
    (this->*afterWait_)();
}

void BreathTask::schedule(double seconds, void (BreathTask::*next)())
{
    pending_ = queue_.post(seconds, [this, next] {
        pending_.reset();
        if (cancelled_)
            return end();
        (this->*next)();
    });
}

void BreathTask::run()
{
    sink_.stage().present();
    started_ = queue_.monotonicNow();
    paused_ = 0;
    cycle_ = 0;
    phase_ = 0;
    if (cancelled_)
        return end();
    beginPhase();
}

void BreathTask::beginPhase()
{
    const Phase &phase = phases_[phase_];
    sink_.setPhaseBegan(queue_.now());
    sink_.setPhaseDuration(phase.seconds);
    sink_.setStep(phase.step);
    logPhase(toString(phase.step));
    if (phase.tone)
        playTone(phase.tone);
    waitUntil(cycle_ * cycleSeconds_ + phase.ends, &BreathTask::endPhase);
}

void BreathTask::endPhase()
{
    // On to the next phase that has a length; the inhale always has one.
    do
        ++phase_;
    while (phase_ < phases_.size() && !(phases_[phase_].seconds > 0));
    if (phase_ == phases_.size()) {
        phase_ = 0;
        ++cycle_;
        if (cycle_ >= cycles_)
            return finish();
    }
    beginPhase();
}

void BreathTask::finish()
{
    sink_.setStep(Step::done);
    logPhase("done");
    waitUntil(cycles_ * cycleSeconds_ + lingerSeconds, &BreathTask::linger);
}

void BreathTask::linger()
{
    sink_.setStep(Step::idle);
    sink_.stage().hide();
    logPhase("hidden");
    end();
}

void BreathTask::playTone(const char *name)
{
    if (!settings_.soundOn())
        return;
    qCDebug(breathTiming, "tone %s", name);
    sounds_.play(QString::fromLatin1(name), toneVolume);
}

void BreathTask::logPhase(const char *phase) const
{
    qCDebug(breathTiming, "%s %.3f ms", phase, (queue_.monotonicNow() - started_) * 1000.0);
}
