#pragma once

#include <QString>

namespace platform {

// Names the application on every top-level window this process has made or makes from
// now on, so that the desktop matches them to the launcher of `appId` (its icon, its name
// in the task switcher). On X11 windows, XWayland's among them: _GTK_APPLICATION_ID (GNOME)
// and _KDE_NET_WM_DESKTOP_FILE (KDE), set before each window is mapped. Elsewhere nothing:
// on Wayland Qt gives the xdg app id from QGuiApplication::desktopFileName(). Call once,
// after the application object exists.
void nameWindowsAfterApp(const QString &appId);

} // namespace platform
