#pragma once

#include "platform/SessionState.h"

#include <QDBusConnection>

namespace platform {

// The lock from the screen saver's D-Bus service (org.freedesktop.ScreenSaver) or, where
// none answers, logind's LockedHint of this session; idle time and full-screen windows
// from the X server. Asked only when read: nothing here runs between reads.
class LinuxSessionState final : public SessionState {
public:
    // The system bus is reached only when the session bus has no screen saver.
    explicit LinuxSessionState(QDBusConnection sessionBus = QDBusConnection::sessionBus());

    void askLocked(QObject *context, std::function<void(bool)> answer) const override;
    std::optional<double> idleSeconds() const override;
    bool fullScreenActive() const override;

private:
    QDBusConnection sessionBus_;
};

} // namespace platform
