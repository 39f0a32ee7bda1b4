#pragma once

#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "support/PlatformFixture.h"

// The platform fixture with the shortcut's registration an application would own, for the
// models the test makes.
class TestPlatform : public PlatformFixture {
protected:
    // Outlives the models a test's fixture holds, and goes before the services.
    BreathHotKey shortcut_{hotKeys_, queue_, layout_};
};
