#pragma once

// A model over the fixture's fresh platform, made before each test, its breath shown on a
// stage that only records. A test that needs its model made after something else (a
// shortcut in use, a settings file written) does that first and then calls ModelFixture::SetUp.

#include "app/model/BreathModel.h"
#include "support/RecordingStage.h"
#include "support/TestPlatform.h"

#include <memory>

class ModelFixture : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        model_ = std::make_unique<BreathModel>(shortcut_, modelServices());
        model_->breath().setStage(&stage_);
    }

    // A skin in the light or the dark theme, as the settings window would set them.
    void setLook(BreathSkin skin, bool dark)
    {
        model_->settings().setSkin(skin);
        model_->settings().setTheme(dark ? ThemeChoice::dark : ThemeChoice::light);
    }

    // Declared before the model, so the model goes first.
    RecordingStage stage_;
    std::unique_ptr<BreathModel> model_;
};
