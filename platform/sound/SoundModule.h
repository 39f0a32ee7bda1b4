#pragma once

#include "platform/SoundPlayer.h"

#include <memory>

// The one entry of the sound module: makes the player it holds.
namespace platform::soundModule {
inline constexpr char fileName[] = "nuvel-sound.so";
inline constexpr char entry[] = "nuvelMakeSoundPlayer";
using Entry = void (*)(std::unique_ptr<SoundPlayer> *player);
} // namespace platform::soundModule
