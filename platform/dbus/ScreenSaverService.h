#pragma once

#include <QString>

// The screen saver's service on the session bus (GNOME, KDE, xfce4-screensaver,
// xscreensaver's systemd helper).
namespace platform::dbus {

inline const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
inline const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Where the service is documented to be, and where KDE first served it (some services
// answer only there).
inline const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
inline const QString screenSaverOldPath = QStringLiteral("/ScreenSaver");

} // namespace platform::dbus
