#pragma once

#include "app/shortcut/BreathHotKey.h"
#include "support/TestPlatform.h"

// A fresh platform whose recording hot-key service the test reads.
class HotKeyTest : public TestPlatform {
protected:
    void TearDown() override { shortcut_.unregisterAll(); }

    using Combination = fakes::HotKeys::Combination;
};
