#pragma once

#include <QRect>

class QScreen;

namespace platform {

// The part of `screen` that the desktop's panels leave free for windows, in Qt's
// coordinates. Qt knows it for a single monitor only; with several, on X11, it is worked
// out from what the window manager and the panels publish. The screen's whole area when
// nothing is known.
QRect workArea(const QScreen *screen);

// The work area of the monitor under `point` (the primary one when none is); empty when
// there is no screen at all.
QRect workAreaAt(const QPoint &point);

} // namespace platform
