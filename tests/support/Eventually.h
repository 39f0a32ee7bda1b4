#pragma once

// Waiting for something another process does, with the suite's bound for it. The events
// that come meanwhile are handled (QTest::qWait), and the condition is looked at every
// 100 ms: many conditions start a program (xprop, a screen grab) to look, and a quicker
// pace would load the very desktop the test watches.

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

inline bool eventually(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QTest::qWait(100);
    }
    return condition();
}
