/*
 * Brings the panel forward while a breath is running, so it isn't restarted, and starts a breath
 * otherwise.
 */
#include "app/BreathHotKey.h"
#include "app/BreathModel.h"
#include "app/BreathPanel.h"
#include "app/BreathTask.h"

namespace BreathHotKey {

void act()
{
    BreathModel &model = BreathModel::shared();
    if (model.running())
        BreathPanelController::shared().present(BreathTask::panelHeight);
    else
        model.start();
}

} // namespace BreathHotKey
