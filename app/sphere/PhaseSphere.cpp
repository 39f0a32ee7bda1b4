#include "app/sphere/PhaseSphere.h"

BreathSphere phaseSphere(BreathSkin skin, BreathStep step, double began, double duration,
                         const QString &word)
{
    using Step = BreathStep;
    if (step == Step::holdFull || step == Step::holdEmpty) {
        // A phase that began a whole length before the hold did has every particle at its
        // end value for as long as the hold lasts.
        const double length = duration > 1 ? duration : 1;
        return {skin, began - length, length, step == Step::holdFull, word};
    }
    return {skin, began, duration, step == Step::inhale, word};
}

std::optional<double> holdCountdownEnd(BreathStep step, double began, double duration)
{
    using Step = BreathStep;
    if ((step != Step::holdFull && step != Step::holdEmpty) || duration < countedHold)
        return std::nullopt;
    return began + duration;
}
