#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks of this launch. Read before any window-system object exists,
// so that the answers that need no display (help, version, bad usage, a wish handed to
// the running Nuvel) work over ssh, in a systemd unit or from a key binding daemon.
struct CommandLine {
    enum class Request {
        run,      // no option: run Nuvel, or show the running one's window
        breathe,  // --breathe
        settings, // --settings
        quit,     // --quit: ask the running Nuvel to quit; never starts one
    };
    Request request = Request::run;
    bool sayWhere = false; // --say-where, for scripts/run.sh

    // The org.freedesktop.Application action that does the request, as the desktop file
    // and launchers spell it; empty for `run`, which is Activate.
    QString action() const;
    // The request an action name stands for; none for a name Nuvel does not offer.
    static std::optional<Request> requestFor(const QString &action);
};

// Every action the running Nuvel answers over org.freedesktop.Application. Launchers
// send these names, taken from the desktop file's [Desktop Action] groups.
QStringList applicationActions();

// The command line read, or the end of this launch: what to print and the exit status.
struct CommandLineEnd {
    QString out; // for stdout (help, version)
    QString err; // for stderr (bad usage)
    int status = 0;
};
struct ParsedCommandLine {
    std::optional<CommandLine> command;
    CommandLineEnd end; // when there is no command
};

// `arguments` as main() has them, the program's name first.
ParsedCommandLine parseCommandLine(const QStringList &arguments);
