#pragma once

#include "app/BreathModel.h"
#include "app/BreathViewSphere.h"

// The sphere a phase of a breath shows. The inhale swells it and the exhale lets it sink
// from `began` over `duration` seconds. A hold keeps it as the phase before left it, full
// after the inhale and empty after the exhale, while its particles go on drifting: the
// sphere is given that phase as already run to its end.
BreathSphere phaseSphere(BreathSkin skin, BreathModel::Step step, double began, double duration,
                         const QString &word);
