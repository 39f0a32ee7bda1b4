/*
 * Runs weston without a screen in a temporary runtime folder and prepares environments for
 * programs that draw on it. start() returns once the socket exists; client() then points a program
 * at the same folder and socket name.
 */
#pragma once

#include "support/Eventually.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A headless weston with its own runtime folder, for as long as the object lives.
class Weston {
public:
    static constexpr const char *socket = "wayland-nuvel";

    bool start()
    {
        if (!runtime_.isValid())
            return false;
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        // Keeps weston from seeing the tester's own displays.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(runtime_.filePath("weston.log"));
        process_.start("weston", {"--backend=headless-backend.so", "--no-config",
                                  QStringLiteral("--socket=") + socket, "--idle-time=0"});
        // A started process is not yet listening; clients can connect only once the socket file is
        // there.
        return process_.waitForStarted() &&
               eventually([&] { return QFile::exists(runtime_.filePath(socket)); });
    }
    // Asks weston to end first and kills it only after five seconds.
    ~Weston()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }

    // `environment` for a Qt program drawing natively on this compositor, with no X
    // display to fall back on.
    QProcessEnvironment client(QProcessEnvironment environment) const
    {
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        // The name is looked up inside XDG_RUNTIME_DIR, so the two must be set together.
        environment.insert("WAYLAND_DISPLAY", socket);
        environment.insert("QT_QPA_PLATFORM", "wayland");
        environment.remove("DISPLAY");
        return environment;
    }

private:
    // Declared before the process so that it is destroyed after it: the folder holds weston's
    // socket and log.
    QTemporaryDir runtime_;
    QProcess process_;
};
