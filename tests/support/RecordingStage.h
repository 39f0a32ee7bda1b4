#pragma once

#include "app/core/BreathModel.h"

#include <vector>

// A stage that only notes what the model asked of it: the heights it was presented at,
// in order, and how often it was hidden.
class RecordingStage final : public BreathStage {
public:
    std::vector<double> presented;
    int hidden = 0;
    void present(double height) override { presented.push_back(height); }
    void hide() override { ++hidden; }
};
