#pragma once

// Reading an X display from outside, the way a user's tools do: xdotool, xprop, xwininfo.

#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <optional>

class HostProcess;

namespace xtools {

// Starts a private Xvfb of one `size` screen ("1280x800x24") in `xvfb`, on a display number
// the server picks itself, its messages in `log`; its display (":N"), or none when it did
// not come up. With `noReset` the server keeps its settings (xset, xrandr) when its last
// client goes.
std::optional<QString> startXvfb(HostProcess &xvfb, const QString &size, const QString &log,
                                 bool noReset = true);

// What `program` prints, run with `environment` (its DISPLAY and XAUTHORITY).
QString run(const QProcessEnvironment &environment, const QString &program,
            const QStringList &arguments);
// Mapped windows titled exactly so.
QStringList visibleWindows(const QProcessEnvironment &environment, const QString &title);
// Where a window's contents are on the screen.
QRect geometry(const QProcessEnvironment &environment, const QString &window);
// The window the window manager calls active, as xdotool names windows (decimal); "0" for
// none (a Wayland window may be active, which X does not see).
QString activeWindow(const QProcessEnvironment &environment);

} // namespace xtools
