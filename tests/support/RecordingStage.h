#pragma once

#include "app/core/BreathStage.h"

// A stage that only notes what the breath asked of it: how often it was presented, and
// how often hidden.
class RecordingStage final : public BreathStage {
public:
    int presented = 0;
    int hidden = 0;
    void present() override { ++presented; }
    void hide() override { ++hidden; }
};
