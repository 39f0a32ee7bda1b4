#pragma once

#include "platform/SoundPlayer.h"

#include <QString>
#include <memory>

namespace platform {

// Plays through QtSoundPlayer in the sound module Nuvel ships (SoundModule.cpp), loaded
// on the first tone: the audio libraries (QtMultimedia and the sound server's client)
// are no part of the program's start, nor of its memory until a breath sounds. Without
// the module, or when it does not load, every tone is silence.
class ModuleSoundPlayer final : public SoundPlayer {
public:
    // The module's file; the one Nuvel ships unless given.
    explicit ModuleSoundPlayer(QString module = {});
    ~ModuleSoundPlayer() override;
    void play(const QString &name, float volume) override;

private:
    QString module_;
    bool tried_ = false;
    std::unique_ptr<SoundPlayer> player_;
};

} // namespace platform
