#include "app/BreathTask.h"

#include "app/BreathModel.h"
#include "platform/Platform.h"
#include "platform/SoundPlayer.h"

BreathTask::BreathTask(BreathModel &model)
    : model_(model)
{
}

BreathTask::~BreathTask()
{
    cancel();
}

void BreathTask::begin()
{
    wait(0, &BreathTask::run);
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

void BreathTask::wait(double seconds, void (BreathTask::*next)())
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
    playTone("Pop");
    wait(inhaleSeconds, &BreathTask::exhale);
}

void BreathTask::exhale()
{
    model_.setPhaseBegan(platform::mainQueue().now());
    model_.setPhaseDuration(exhaleSeconds);
    model_.setStep(BreathModel::Step::exhale);
    playTone("Tink");
    wait(exhaleSeconds, &BreathTask::finishCycle);
}

void BreathTask::finishCycle()
{
    ++cycle_;
    if (cycle_ < cycles)
        return inhale();
    model_.setStep(BreathModel::Step::done);
    wait(lingerSeconds, &BreathTask::linger);
}

void BreathTask::linger()
{
    model_.setStep(BreathModel::Step::idle);
    model_.stage().hide();
    end();
}

void BreathTask::playTone(const char *name)
{
    if (model_.soundOn())
        platform::sounds().play(QString::fromLatin1(name), toneVolume);
}
