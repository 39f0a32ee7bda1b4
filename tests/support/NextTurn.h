#pragma once

// Sentinels for "it has had its chance": rather than pausing for a fixed time before
// reading what queued work produced, a test posts a harmless job behind that work and
// waits until the job has run.

#include "platform/MainQueue.h"

#include <QTest>
#include <QTimer>
#include <memory>

// Whether the main loop has run what was queued before this call (a model observer's
// refresh, a queued signal, a job deferred to the next turn).
inline bool nextTurnRan(int timeoutMs = 5000)
{
    auto turned = std::make_shared<bool>(false);
    QTimer::singleShot(0, [turned] { *turned = true; });
    return QTest::qWaitFor([turned] { return *turned; }, timeoutMs);
}

// Whether a main queue on real time has run every job posted to it before this call with
// no delay (a launch's later registration, an announced press).
inline bool mainQueueCaughtUp(platform::MainQueue &queue, int timeoutMs = 5000)
{
    auto ran = std::make_shared<bool>(false);
    queue.post(0, [ran] { *ran = true; });
    return QTest::qWaitFor([ran] { return *ran; }, timeoutMs);
}
