#pragma once

#include "app/core/BreathStep.h"

#include <QString>
#include <optional>

class BreathSettings;

// The word for a phase ("Inhale", "Hold", "Exhale") in the settings' language; none
// outside a breath.
std::optional<QString> phaseName(BreathStep step, const BreathSettings &settings);
