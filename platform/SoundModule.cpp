// The sound module (ModuleSoundPlayer.h): QtSoundPlayer, for Nuvel to load when it
// first plays a tone.
#include "platform/SoundModule.h"

#include "platform/QtSoundPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void nuvelMakeSoundPlayer(std::unique_ptr<platform::SoundPlayer> *player)
{
    *player = std::make_unique<platform::QtSoundPlayer>();
}
