#include "app/core/NoSoundText.h"

#include "app/core/BreathModel.h"

QString noSoundText(const BreathModel &model)
{
    return model.s(QStringLiteral("此系统无法播放声音。"),
                   QStringLiteral("No sound on this system."));
}
