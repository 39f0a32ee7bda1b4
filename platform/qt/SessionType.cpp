#include "platform/qt/SessionType.h"

#include <QtGlobal>

namespace platform {

SessionType sessionType(const QString &xdgSessionType, const QString &waylandDisplay)
{
    if (xdgSessionType == u"wayland")
        return SessionType::wayland;
    if (xdgSessionType == u"x11")
        return SessionType::x11;
    return waylandDisplay.isEmpty() ? SessionType::x11 : SessionType::wayland;
}

SessionType currentSessionType()
{
    return sessionType(qEnvironmentVariable("XDG_SESSION_TYPE"),
                       qEnvironmentVariable("WAYLAND_DISPLAY"));
}

} // namespace platform
