#pragma once

// A breath view on the fixture's model, shown.

#include "app/panel/BreathView.h"
#include "support/ModelFixture.h"

#include <QCoreApplication>
#include <memory>

class BreathViewFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        view_ = std::make_unique<BreathView>(*model_);
        view_->show();
    }
    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<BreathView> view_;
};
