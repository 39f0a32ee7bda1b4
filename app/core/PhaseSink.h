#pragma once

#include "app/core/BreathStep.h"

class BreathStage;

// Where a breath's timeline writes what it does: the phase under way, its start and length,
// and the panel it shows and hides.
class PhaseSink {
public:
    virtual ~PhaseSink() = default;
    virtual void setStep(BreathStep step) = 0;
    virtual void setPhaseDuration(double seconds) = 0;
    // A wall-clock moment, seconds since the Unix epoch.
    virtual void setPhaseBegan(double moment) = 0;
    virtual BreathStage &stage() = 0;
};
