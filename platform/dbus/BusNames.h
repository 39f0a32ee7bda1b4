#pragma once

// The names Nuvel and the services it speaks to go by on the bus: services, object paths,
// interfaces, members that are sent as text, and the settings' groups and keys. The
// interfaces' members and signatures are described in platform/dbus/interfaces/; the
// tests' stand-ins take their names from here too.

#include <QString>

namespace platform::dbus {

// The bus itself, and the standard interfaces every object may have.
namespace bus {
inline const QString service = QStringLiteral("org.freedesktop.DBus");
inline const QString path = QStringLiteral("/org/freedesktop/DBus");
inline const QString interface = QStringLiteral("org.freedesktop.DBus");
inline const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
// The error of a call to a name nobody owns, when the bus was told to start nothing.
inline const QString nameHasNoOwnerError =
    QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
} // namespace bus

// org.freedesktop.Application, which Nuvel answers on its application id.
namespace application {
inline const QString interface = QStringLiteral("org.freedesktop.Application");
} // namespace application

// The desktop's notification server.
namespace notifications {
inline const QString service = QStringLiteral("org.freedesktop.Notifications");
inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
inline const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace notifications

// The screen saver's service on the session bus (GNOME, KDE, xfce4-screensaver,
// xscreensaver's systemd helper).
namespace screenSaver {
inline const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
inline const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
// Where the service is documented to be, and where KDE first served it (some services
// answer only there).
inline const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
inline const QString oldPath = QStringLiteral("/ScreenSaver");
} // namespace screenSaver

// logind, on the system bus: this session's lock hint.
namespace login1 {
inline const QString service = QStringLiteral("org.freedesktop.login1");
inline const QString path = QStringLiteral("/org/freedesktop/login1");
inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
// The caller's own session.
inline const QString ownSessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
inline const QString lockedHint = QStringLiteral("LockedHint");
} // namespace login1

// The XDG desktop portal.
namespace portal {
inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString inhibitInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
inline const QString globalShortcutsInterface =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
inline const QString registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
// The backends behind the portal.
inline const QString gnomeBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");
inline const QString gtkBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.gtk");
inline const QString kdeBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.kde");
inline const QString backendSessionInterface =
    QStringLiteral("org.freedesktop.impl.portal.Session");
// What the portal answers for a setting it does not have.
inline const QString notFoundError = QStringLiteral("org.freedesktop.portal.Error.NotFound");

// Settings' groups and keys. The portal's own, which any desktop's backend may serve:
inline const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
inline const QString colorSchemeKey = QStringLiteral("color-scheme");
inline const QString contrastKey = QStringLiteral("contrast");
inline const QString reducedMotionKey = QStringLiteral("reduced-motion");
// GNOME's, which xdg-desktop-portal-gtk answers from GSettings on whatever desktop:
inline const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
inline const QString gnomeFontKey = QStringLiteral("font-name");
inline const QString gnomeAnimationsKey = QStringLiteral("enable-animations");
inline const QString gnomeA11yGroup = QStringLiteral("org.gnome.desktop.a11y.interface");
inline const QString gnomeHighContrastKey = QStringLiteral("high-contrast");
inline const QString gnomeSoundGroup = QStringLiteral("org.gnome.desktop.sound");
inline const QString gnomeEventSoundsKey = QStringLiteral("event-sounds");
// Plasma's kdeglobals, which the KDE backend answers group by group, each group's name
// after this prefix:
inline const QString kdeGlobalsPrefix = QStringLiteral("org.kde.kdeglobals.");
} // namespace portal

// KConfig's notice of the keys Plasma's settings write to kdeglobals, sent by any writer.
namespace kconfig {
inline const QString kdeGlobalsPath = QStringLiteral("/kdeglobals");
inline const QString notifyInterface = QStringLiteral("org.kde.kconfig.notify");
} // namespace kconfig

// xfconf, xfce's settings service.
namespace xfconf {
inline const QString service = QStringLiteral("org.xfce.Xfconf");
inline const QString path = QStringLiteral("/org/xfce/Xfconf");
inline const QString interface = QStringLiteral("org.xfce.Xfconf");
} // namespace xfconf

// The StatusNotifierItem protocol: the watcher panels run, and Nuvel's item and menu.
namespace statusNotifier {
inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
inline const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
inline const QString hostRegisteredProperty = QStringLiteral("IsStatusNotifierHostRegistered");
inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// The item's service, unique to a process (%1) and its item.
inline const QString itemServicePattern = QStringLiteral("org.kde.StatusNotifierItem-%1-1");
inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
inline const QString menuPath = QStringLiteral("/MenuBar");
// The Menu property of an item without a menu.
inline const QString noMenuPath = QStringLiteral("/NO_DBUSMENU");
inline const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
} // namespace statusNotifier

} // namespace platform::dbus
