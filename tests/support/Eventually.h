#pragma once

// Waiting for something another process does: polled every 100 ms up to a time-out.

#include <QThread>
#include <functional>

inline bool eventually(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}
