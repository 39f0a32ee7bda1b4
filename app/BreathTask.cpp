#include "app/BreathTask.h"

#include "app/BreathModel.h"
#include "platform/Platform.h"
#include "platform/SoundPlayer.h"

#include <QLoggingCategory>
#include <algorithm>

// Each phase change with its time since the breath began, for measuring how closely the
// breath keeps its timeline: QT_LOGGING_RULES="nuvel.breath.timing.debug=true".
Q_LOGGING_CATEGORY(breathTiming, "nuvel.breath.timing", QtInfoMsg)

BreathTask::BreathTask(BreathModel &model)
    : model_(model)
{
}

BreathTask::~BreathTask()
{
    // The queued callback holds a bare this, so it is withdrawn before the members go.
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
        platform::mainQueue().cancel(*pending_);
        pending_.reset();
        end();
    }
}

void BreathTask::waitUntil(double offset, void (BreathTask::*next)())
{
    // Reckoned from the breath's start, not from when this callback ran, so a late turn
    // of the loop delays one phase change and none after it.
    const double remaining = started_ + offset - platform::mainQueue().monotonicNow();
    schedule(std::max(0.0, remaining), next);
}

void BreathTask::schedule(double seconds, void (BreathTask::*next)())
{
    pending_ = platform::mainQueue().post(seconds, [this, next] {
        pending_.reset();
        if (cancelled_)
            return end();
        (this->*next)();
    });
}

void BreathTask::run()
{
    model_.stage().present(panelHeight);
    started_ = platform::mainQueue().monotonicNow();
    cycle_ = 0;
    if (cancelled_)
        return end();
    inhale();
}

void BreathTask::inhale()
{
    model_.setPhaseBegan(platform::mainQueue().now());
    model_.setPhaseDuration(inhaleSeconds);
    model_.setStep(BreathModel::Step::inhale);
    logPhase("inhale");
    playTone("Pop");
    waitUntil(cycle_ * cycleSeconds + inhaleSeconds, &BreathTask::exhale);
}

void BreathTask::exhale()
{
    model_.setPhaseBegan(platform::mainQueue().now());
    model_.setPhaseDuration(exhaleSeconds);
    model_.setStep(BreathModel::Step::exhale);
    logPhase("exhale");
    playTone("Tink");
    waitUntil((cycle_ + 1) * cycleSeconds, &BreathTask::finishCycle);
}

void BreathTask::finishCycle()
{
    ++cycle_;
    if (cycle_ < cycles)
        return inhale();
    model_.setStep(BreathModel::Step::done);
    logPhase("done");
    waitUntil(cycles * cycleSeconds + lingerSeconds, &BreathTask::linger);
}

void BreathTask::linger()
{
    model_.setStep(BreathModel::Step::idle);
    model_.stage().hide();
    logPhase("hidden");
    end();
}

void BreathTask::playTone(const char *name)
{
    if (model_.soundOn())
        platform::sounds().play(QString::fromLatin1(name), toneVolume);
}

void BreathTask::logPhase(const char *phase) const
{
    qCDebug(breathTiming, "%s %.3f ms", phase,
            (platform::mainQueue().monotonicNow() - started_) * 1000.0);
}
