#pragma once

#include <QString>

namespace platform {

// Short named tones ("Pop", "Tink"). Playing never blocks and never fails visibly:
// an unknown name or a machine without audio is silence.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &name, float volume) = 0;
};

} // namespace platform
