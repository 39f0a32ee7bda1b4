#pragma once

#include <QString>
#include <functional>

namespace platform {

// Short named tones ("Pop", "Tink"). Playing never blocks and never fails visibly:
// an unknown name or a machine without audio is silence.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &name, float volume) = 0;
    // False once it is known that no tone can sound here (what plays them is missing or
    // did not load, or no sound server answers). Asking loads nothing.
    virtual bool canPlay() const { return true; }
    // Loads now what the first tone would load, so canPlay() knows: for when tones are
    // about to be wanted (the user turned them on).
    virtual void prepare() {}
    // `changed` runs on this thread whenever canPlay()'s answer may have changed; the
    // answer can come a while after the tone or prepare() that asked. Empty: no one is told.
    virtual void onPlayableChanged(std::function<void()> changed) { (void)changed; }
};

} // namespace platform
