#pragma once

#include "app/core/BreathStep.h"
#include "app/sphere/BreathSphere.h"

#include <optional>

// The sphere a phase of a breath shows. The inhale swells it and the exhale lets it sink
// from `began` over `duration` seconds. A hold keeps it as the phase before left it, full
// after the inhale and empty after the exhale, while its particles go on drifting: the
// sphere is given that phase as already run to its end.
BreathSphere phaseSphere(BreathSkin skin, BreathStep step, double began, double duration,
                         const QString &word);

// A hold at least this long counts its seconds down under the word.
inline constexpr double countedHold = 8;

// When the countdown of a phase ends, on the clock `began` is on: the phase's end for a
// hold of countedHold seconds or more; none for any other phase.
std::optional<double> holdCountdownEnd(BreathStep step, double began, double duration);
