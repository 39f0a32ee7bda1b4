#pragma once

// The real nuvel program as a separate process on the test desktop, and small helpers
// for looking at it from outside.

#include "support/Eventually.h"
#include "support/LaunchEnvironment.h"
#include "support/SignalProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>

namespace apptest {

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Windows of Nuvel's that are mapped and titled exactly one of these. Compared here, since
// xdotool's name patterns ignore case (the tray icon's window is called "nuvel") and do not
// always find the Chinese titles.
inline QStringList visibleWindows(const QStringList &titles)
{
    QStringList found;
    const QStringList windows = run("xdotool", {"search", "--onlyvisible", "--class", "nuvel"})
                                    .split('\n', Qt::SkipEmptyParts);
    for (const QString &id : windows)
        if (titles.contains(run("xdotool", {"getwindowname", id}).trimmed()))
            found << id;
    return found;
}

inline QStringList visibleWindows(const QString &title)
{
    return visibleWindows(QStringList{title});
}

inline bool trayHoldsNuvel()
{
    // trayer's panel window, then the icons it embeds, one level further in.
    const QStringList tree = run("xwininfo", {"-root", "-tree"}).split('\n');
    bool inPanel = false;
    for (const QString &line : tree) {
        if (line.contains("(\"panel\" \"trayer\")"))
            inPanel = true;
        else if (inPanel && line.contains("(\"nuvel\" \"nuvel\")"))
            return true;
    }
    return false;
}

// The environment of a Nuvel started on the test desktop: it picks its own platform, as
// it would on a desktop.
inline QProcessEnvironment desktopEnvironment(const QString &configHome,
                                              const QString &lang = "en_US.UTF-8")
{
    auto environment = launchEnvironment(configHome, lang);
    environment.remove("QT_QPA_PLATFORM");
    return environment;
}

// Marks the settings in `configHome` as those of a Nuvel that has run before, keeping
// what they hold: the first launch's note (a notification, or the tray window where no
// server answers) is for tests of the first launch alone.
inline void markLaunchedBefore(const QString &configHome)
{
    if (configHome.isEmpty())
        return;
    const QString key = QStringLiteral("nuvel.welcomed");
    QDir().mkpath(configHome + "/nuvel");
    QFile file(configHome + "/nuvel/nuvel.conf");
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    file.close();
    if (text.contains(key.toUtf8()))
        return;
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    if (!text.contains("[General]"))
        text.prepend("[General]\n");
    text += key.toUtf8() + "=true\n";
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

class Nuvel {
public:
    // Whether this is Nuvel's first launch on its settings, or a later one.
    enum class Launch { later, first };

    explicit Nuvel(const QString &configHome, const QStringList &arguments = {},
                   const QString &lang = "en_US.UTF-8")
        : Nuvel(desktopEnvironment(configHome, lang), arguments)
    {
    }
    // `command` runs the program: another copy of it, or it behind a launcher that execs it.
    Nuvel(const QProcessEnvironment &environment, const QStringList &arguments,
          const QStringList &command = {QStringLiteral(NUVEL_BINARY)},
          Launch launch = Launch::later)
    {
        if (launch == Launch::later)
            markLaunchedBefore(environment.value(QStringLiteral("XDG_CONFIG_HOME")));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(command.front(), command.mid(1) + arguments);
        process_.waitForStarted();
    }
    ~Nuvel()
    {
        if (process_.state() != QProcess::NotRunning) {
            signalProcess(process_, SIGTERM);
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished();
        }
    }
    QProcess &process() { return process_; }

private:
    QProcess process_;
};

} // namespace apptest
