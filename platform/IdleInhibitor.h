#pragma once

#include <QString>

namespace platform {

// Keeps the screen awake: while held, the desktop neither blanks the screen nor starts its
// screen saver for want of input. Asking never waits for the desktop.
class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;

    // Asks the desktop to keep the screen awake, saying why (`reason`, for desktops that
    // list who keeps them awake). While held, or while the desktop is still answering, a
    // second ask changes nothing.
    virtual void inhibit(const QString &reason) = 0;
    // Lets the screen sleep again, also when the desktop's answer is still to come.
    virtual void release() = 0;
};

} // namespace platform
