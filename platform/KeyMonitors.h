#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

// A key press delivered to one of Nuvel's own windows.
struct KeyPress {
    quint16 keyCode = 0;       // ANSI virtual key code (see KeyCodes.h)
    bool isRepeat = false;     // an automatic repeat of a held key
    quint64 modifierFlags = 0; // keyFlags (see KeyCodes.h)
};

// Application-local key monitors: each sees every key press that reaches one of Nuvel's
// windows, before the window does, and may swallow it. Presses in other applications
// never reach them.
class KeyMonitors {
public:
    using Handler = std::function<bool(const KeyPress &)>; // true: swallow the press
    using Token = quint64;

    virtual ~KeyMonitors() = default;
    // A monitor that swallows everything (a shortcut recorder) also keeps Nuvel's own
    // keyboard shortcuts from firing while it is installed.
    virtual Token add(Handler handler, bool swallowsEverything = false) = 0;
    virtual void remove(Token token) = 0;
};

} // namespace platform
