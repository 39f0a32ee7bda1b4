#pragma once

#include "app/BreathHotKey.h"
#include "platform/Platform.h"
#include "support/TestPlatform.h"

#include <memory>

// A fresh platform with a recording hot-key service.
class HotKeyTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        auto service = std::make_unique<fakes::HotKeys>();
        hotKeys_ = service.get();
        platform::install(std::unique_ptr<platform::HotKeyService>(std::move(service)));
    }

    void TearDown() override
    {
        shortcut_.unregisterAll();
        platform::install(std::unique_ptr<platform::HotKeyService>());
        TestPlatform::TearDown();
    }

    using Combination = fakes::HotKeys::Combination;
    fakes::HotKeys *hotKeys_ = nullptr;
};
