#include "app/core/NoSoundText.h"

#include "app/core/BreathSettings.h"

QString noSoundText(const BreathSettings &settings)
{
    return settings.s(QStringLiteral("此系统无法播放声音。"),
                      QStringLiteral("No sound on this system."));
}
