#include "app/BreathModel.h"
#include "app/BreathPanel.h"
#include "app/BreathTask.h"

void BreathModel::start()
{
    if (task_)
        task_->cancel();
    task_ = std::make_unique<BreathTask>(*this);
    task_->begin();
}

void BreathModel::halt()
{
    if (task_)
        task_->cancel();
    task_.reset();
    setStep(Step::idle);
}

BreathStage &BreathModel::stage()
{
    if (!stage_)
        stage_ = &BreathPanelController::shared();
    return *stage_;
}

void pressStartEnd(BreathModel &model)
{
    if (model.running()) {
        model.halt();
        // halt() leaves the stage showing.
        model.stage().hide();
    } else {
        model.start();
    }
}
