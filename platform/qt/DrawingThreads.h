#pragma once

namespace platform {

// Qt's raster engine splits large fills across the global thread pool, whose threads
// then idle for half a minute before they end. Nuvel draws in short bursts (its tray
// images, a window opening), so at rest those threads only cost memory: let them end a
// couple of seconds after the last burst. Call before anything is drawn.
void letDrawingThreadsEndSoon();

} // namespace platform
