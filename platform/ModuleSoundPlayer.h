#pragma once

#include "platform/SoundPlayer.h"

#include <QString>
#include <memory>

namespace platform {

// Plays through QtSoundPlayer in the sound module Nuvel ships (SoundModule.cpp), loaded
// on the first tone: the audio libraries (QtMultimedia and the sound server's client)
// are no part of the program's start, nor of its memory until a breath sounds. Without
// the module, or when it does not load, every tone is silence and canPlay() says so: a
// missing module at once, one that does not load once it was tried.
class ModuleSoundPlayer final : public SoundPlayer {
public:
    // The module's file; the one Nuvel ships unless given. A file that is not there is
    // known at once to play nothing.
    explicit ModuleSoundPlayer(QString module = {});
    ~ModuleSoundPlayer() override;
    void play(const QString &name, float volume) override;
    bool canPlay() const override;
    void prepare() override;

private:
    void load();

    QString module_;
    bool tried_ = false;
    std::unique_ptr<SoundPlayer> player_;
};

} // namespace platform
