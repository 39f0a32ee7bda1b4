#pragma once

#include "app/core/Breath.h"
#include "app/core/BreathServices.h"
#include "app/core/BreathSettings.h"

#include <QObject>
#include <array>
#include <functional>

// The settings and the breath alone, as the program's model holds them, for tests of the
// breath that need nothing of the shortcut or the windows.
class BreathParts {
public:
    explicit BreathParts(const BreathServices &services)
        : settings_(services.preferences, services.desktop, services.sounds)
        , breath_(settings_, services.mainQueue, services.sounds)
    {
    }

    BreathSettings &settings() { return settings_; }
    const BreathSettings &settings() const { return settings_; }
    Breath &breath() { return breath_; }
    const Breath &breath() const { return breath_; }

    // Calls `changed` at each assignment to a field of either, as the model's willChange()
    // comes.
    std::array<QMetaObject::Connection, 2> onWillChange(const std::function<void()> &changed) const
    {
        return {QObject::connect(&settings_, &BreathSettings::willChange, changed),
                QObject::connect(&breath_, &Breath::willChange, changed)};
    }

private:
    BreathSettings settings_;
    Breath breath_;
};
