#pragma once

#include <functional>
#include <optional>

class QObject;

namespace platform {

// Whether the user is at the desktop and free to be reminded of something. Each read asks
// the desktop afresh; what the desktop cannot tell reads as "no".
class SessionState {
public:
    virtual ~SessionState() = default;

    // Whether the screen is locked, answered to `answer` without waiting for the desktop's
    // services (it may be called before this returns). Nothing is answered once `context`
    // is gone.
    virtual void askLocked(QObject *context, std::function<void(bool)> answer) const = 0;
    // Seconds since the user last touched a key or the pointer; none when unknown.
    virtual std::optional<double> idleSeconds() const = 0;
    // The active window fills its screen (a film, a game, a presentation).
    virtual bool fullScreenActive() const = 0;
};

} // namespace platform
