#include "app/core/BreathModel.h"
#include "app/core/BreathTask.h"

void BreathModel::start()
{
    if (task_)
        task_->cancel();
    task_ = std::make_unique<BreathTask>(*this, services_.mainQueue, services_.sounds);
    task_->begin();
}

void BreathModel::halt()
{
    if (task_)
        task_->cancel();
    task_.reset();
    setStep(Step::idle);
}

void BreathModel::startOrPresent()
{
    if (running())
        stage().present(BreathTask::panelHeight);
    else
        start();
}

void pressStartEnd(BreathModel &model)
{
    if (model.running()) {
        model.halt();
        model.stage().hide();
    } else {
        model.start();
    }
}
