// The sound module (ModuleSoundPlayer.h): PulseSoundPlayer, for Nuvel to load when it
// first plays a tone.
#include "platform/SoundModule.h"

#include "platform/PulseSoundPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void nuvelMakeSoundPlayer(std::unique_ptr<platform::SoundPlayer> *player)
{
    *player = std::make_unique<platform::PulseSoundPlayer>();
}
