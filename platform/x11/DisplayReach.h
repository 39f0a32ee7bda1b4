#pragma once

#include <QString>

namespace platform {

// Why the window system Qt is about to load could not be reached from this process (no
// X display answers, no Wayland socket is there), in a few words for the user; empty when
// one can. Asked before the application object exists, since Qt aborts the process when
// it finds no display. Platforms that need no display (offscreen, minimal, ...) always
// answer empty.
QString missingDisplay();

} // namespace platform
