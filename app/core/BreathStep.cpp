#include "app/core/BreathStep.h"

const char *toString(BreathStep step)
{
    switch (step) {
    case BreathStep::idle:
        return "idle";
    case BreathStep::inhale:
        return "inhale";
    case BreathStep::holdFull:
        return "holdFull";
    case BreathStep::exhale:
        return "exhale";
    case BreathStep::holdEmpty:
        return "holdEmpty";
    case BreathStep::done:
        return "done";
    }
    return "?";
}
