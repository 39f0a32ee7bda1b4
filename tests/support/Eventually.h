#pragma once

// Waiting for something another process does, handling this process's events meanwhile:
// checked at once, then every few milliseconds up to a time-out.

#include <QTest>
#include <functional>

inline bool eventually(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}
