#include "app/core/Breath.h"

#include "app/core/BreathTask.h"
#include "platform/MainQueue.h"

Breath::Breath(const BreathSettings &settings, platform::MainQueue &queue,
               platform::SoundPlayer &sounds, QObject *parent)
    : QObject(parent)
    , settings_(settings)
    , queue_(queue)
    , sounds_(sounds)
    , phaseBegan_(queue.now())
    , phaseBeganSteady_(queue.steadyNow())
{
}

Breath::~Breath() = default;

void Breath::setStep(Step step)
{
    assign(step_, step);
}

void Breath::setPhaseDuration(double seconds)
{
    assign(phaseDuration_, seconds);
}

void Breath::setPhaseBegan(double moment)
{
    // As far before the steady clock's now as it is before the wall clock's: read once,
    // here, so a later setting of the wall clock moves neither.
    const double steady = queue_.steadyNow() - (queue_.now() - moment);
    assign(phaseBegan_, moment);
    phaseBeganSteady_ = steady;
}

void Breath::start()
{
    if (task_)
        task_->cancel();
    task_ = std::make_unique<BreathTask>(*this, settings_, queue_, sounds_);
    task_->begin();
}

void Breath::halt()
{
    if (task_)
        task_->cancel();
    task_.reset();
    setStep(Step::idle);
}

void Breath::startOrPresent()
{
    if (running())
        stage().present();
    else
        start();
}

void pressStartEnd(Breath &breath)
{
    if (breath.running()) {
        breath.halt();
        breath.stage().hide();
    } else {
        breath.start();
    }
}
