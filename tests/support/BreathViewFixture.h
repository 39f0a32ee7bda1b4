#pragma once

// A breath view on a model of its own, shown, with the model's stage recorded.

#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "support/RecordingStage.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <memory>

class BreathViewFixture : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        model_ = std::make_unique<BreathModel>(shortcut_, modelServices());
        model_->breath().setStage(&stage_);
        view_ = std::make_unique<BreathView>(*model_);
        view_->show();
    }
    void settle() { QCoreApplication::processEvents(); }

    RecordingStage stage_;
    std::unique_ptr<BreathModel> model_;
    std::unique_ptr<BreathView> view_;
};
