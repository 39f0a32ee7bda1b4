#include "app/core/PhaseName.h"

#include "app/core/BreathSettings.h"

std::optional<QString> phaseName(BreathStep step, const BreathSettings &settings)
{
    switch (step) {
    case BreathStep::inhale:
        return settings.s(QStringLiteral("吸气"), QStringLiteral("Inhale"));
    case BreathStep::exhale:
        return settings.s(QStringLiteral("呼气"), QStringLiteral("Exhale"));
    case BreathStep::holdFull:
    case BreathStep::holdEmpty:
        return settings.s(QStringLiteral("屏息"), QStringLiteral("Hold"));
    case BreathStep::idle:
    case BreathStep::done:
        break;
    }
    return std::nullopt;
}
