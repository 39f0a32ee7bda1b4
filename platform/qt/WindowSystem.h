#pragma once

#include "platform/qt/SessionType.h"

#include <QByteArray>

namespace platform {

// Which of Qt's window-system plugins Nuvel runs on. The breath panel must float above
// other windows, centred, and come forward when the shortcut asks. A Wayland client of
// Qt 6.4 can do none of that: the protocols it speaks have no "keep above", compositors
// place its windows where they like, and a raise without a fresh activation token ends
// as a "is ready" notice. Through XWayland the same window keeps _NET_WM_STATE_ABOVE,
// its position and its raise, so in a Wayland session with XWayland at hand Nuvel runs
// on xcb. The global shortcut still goes through the portal, which is D-Bus: the session
// stays a Wayland one (see SessionType.h). A platform the user names is always kept.
//
// The plugin to ask for, or empty for Qt's own choice: `userChoice` is QT_QPA_PLATFORM,
// `x11Display` is DISPLAY.
QByteArray windowSystemFor(SessionType session, const QByteArray &userChoice,
                           const QByteArray &x11Display);

// Applies windowSystemFor to this process before the application object exists. The
// choice is Nuvel's alone: programs it starts get the environment from before.
void chooseWindowSystem();

} // namespace platform
