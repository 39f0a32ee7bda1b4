#include "platform/qt/DrawingThreads.h"

#include <QThreadPool>

namespace platform {

void letDrawingThreadsEndSoon()
{
    // Longer than the pauses within a burst (frames come every 17 ms), far shorter than
    // the 30 s Qt keeps them by default.
    constexpr int idleMs = 2000;
    QThreadPool::globalInstance()->setExpiryTimeout(idleMs);
}

} // namespace platform
