#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <optional>

class QObject;

// Asking the session bus's services to keep the screen awake. Each hands `granted` the
// step that ends the inhibition it was given, or nothing when no service gave one; the
// step sends its message without waiting. Nothing is answered once `context` is gone.
namespace platform::dbus {

using EndInhibition = std::function<void()>;
using Granted = std::function<void(std::optional<EndInhibition>)>;

// org.freedesktop.ScreenSaver.Inhibit at `path`, ended by UnInhibit with its cookie.
void inhibitScreenSaver(const QDBusConnection &bus, const QString &path, const QString &appName,
                        const QString &reason, QObject *context, Granted granted);
// The desktop portal's Inhibit for idle, ended by closing the request it answers with.
void inhibitThroughPortal(const QDBusConnection &bus, const QString &reason, QObject *context,
                          Granted granted);

} // namespace platform::dbus
