#pragma once

#include "platform/SoundPlayer.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// Plays through PulseSoundPlayer in the sound module Nuvel ships (SoundModule.cpp), loaded
// on the first tone: the audio library (the sound server's client) is no part of the
// program's start, nor of its memory until a breath sounds. Without the module, or when
// it does not load, every tone is silence and canPlay() says so: a missing module at once,
// one that does not load once it was tried. While the desktop turns event sounds off, no
// tone plays and nothing is loaded for one.
class ModuleSoundPlayer final : public SoundPlayer {
public:
    // The module's file; the one Nuvel ships unless given. A file that is not there is
    // known at once to play nothing. `desktopAllows`, when given, is asked at each tone.
    explicit ModuleSoundPlayer(QString module = {}, std::function<bool()> desktopAllows = {});
    ~ModuleSoundPlayer() override;
    void play(const QString &name, float volume) override;
    bool canPlay() const override;
    void prepare() override;
    void onPlayableChanged(std::function<void()> changed) override;

private:
    void load();

    QString module_;
    std::function<bool()> desktopAllows_;
    bool tried_ = false;
    std::unique_ptr<SoundPlayer> player_;
    std::function<void()> changed_;
};

} // namespace platform
