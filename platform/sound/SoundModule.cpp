// The sound module (ModuleSoundPlayer.h): PulseSoundPlayer, for Nuvel to load when it
// first plays a tone.
#include "platform/sound/SoundModule.h"

#include "platform/sound/PulseSoundPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void nuvelMakeSoundPlayer(std::unique_ptr<platform::SoundPlayer> *player)
{
    *player = std::make_unique<platform::PulseSoundPlayer>();
}
