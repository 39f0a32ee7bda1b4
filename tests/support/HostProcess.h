#pragma once

// One program of a test's private desktop (a display server, a panel, a bus), stopped
// when the object goes: asked politely first, then killed.

#include <QProcess>
#include <QStringList>

class HostProcess {
public:
    HostProcess() = default;
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;
    ~HostProcess() { stop(); }

    // Runs `command` (program first) with `environment`; its error output goes to `log`,
    // its standard output stays readable unless `log` takes it too.
    bool start(const QStringList &command, const QProcessEnvironment &environment,
               const QString &log, bool logOutput = true)
    {
        process_.setProcessEnvironment(environment);
        process_.setStandardErrorFile(log, QIODevice::Append);
        if (logOutput)
            process_.setStandardOutputFile(log, QIODevice::Append);
        process_.start(command.front(), command.mid(1));
        return process_.waitForStarted();
    }
    // The first line the program prints, waiting up to `timeoutMs` for it.
    QString firstLine(int timeoutMs = 10000)
    {
        while (!process_.canReadLine() && process_.waitForReadyRead(timeoutMs)) {
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }
    // Ends it at once, as a crash would: it has no time to tidy up.
    void kill()
    {
        process_.kill();
        process_.waitForFinished();
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};
