#pragma once

#include <QString>

namespace platform {

enum class SessionType { x11, wayland };

// The kind of desktop session, from its environment: XDG_SESSION_TYPE when it names one,
// else Wayland when a Wayland display is given. A program that talks to XWayland still
// runs in a Wayland session, where X11 key grabs only see keys meant for X11 windows.
SessionType sessionType(const QString &xdgSessionType, const QString &waylandDisplay);

// The session this process runs in.
SessionType currentSessionType();

} // namespace platform
