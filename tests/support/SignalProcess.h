#pragma once

#include <QProcess>
#include <csignal>
#include <sys/types.h>

// Sends signal `number` to `process` alone, and only while it runs. An ended process's id
// reads 0, and kill(0, ...) reaches the whole process group: under ctest, every test
// running at the time.
inline void signalProcess(const QProcess &process, int number)
{
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(pid_t(pid), number);
}
