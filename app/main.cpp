#include "app/NuvelApp.h"
#include "app/core/CommandLine.h"
#include "app/look/FlatStyle.h"
#include "app/tray/WhereNuvelIs.h"
#include "app/update/UpdateCenter.h"
#include "platform/AppIdentity.h"
#include "platform/BuildInfo.h"
#include "platform/dbus/SingleInstance.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/TrayItem.h"
#include "platform/qt/DrawingThreads.h"
#include "platform/qt/FreedMemory.h"
#include "platform/qt/SoftwareDrawing.h"
#include "platform/qt/TerminationSignals.h"
#include "platform/qt/WindowSystem.h"
#include "platform/x11/DisplayReach.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

using Request = CommandLine::Request;
using Answer = platform::SingleInstance::Answer;

const QString appId = QString::fromUtf8(platform::build::appId);

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void say(const QString &line)
{
    print(stderr, QStringLiteral("nuvel: ") + line + u'\n');
}

// What a launch that cannot or need not run Nuvel does: it hands the wish to the running
// Nuvel over the session bus, which needs no window system. `noDisplay` says why this
// copy cannot run one itself (empty for --quit, which never starts one).
int forwardOnly(const CommandLine &command, const QString &noDisplay)
{
    platform::SingleInstance instance(appId);
    // Where none runs, a breath or the settings may start the installed Nuvel through
    // the bus: it runs in the session's environment, which has the display this one
    // lacks. A bare `nuvel` does not: the copy the bus starts is itself a bare `nuvel`.
    const bool mayStart =
        command.request == Request::breathe || command.request == Request::settings;
    const Answer answer =
        instance.forward(command.action(), mayStart ? platform::SingleInstance::Start::ifNeeded
                                                    : platform::SingleInstance::Start::never);
    switch (answer) {
    case Answer::taken:
        return 0;
    case Answer::noneRuns:
        // Nothing to quit is what --quit wants.
        if (command.request == Request::quit)
            return 0;
        say(QStringLiteral("cannot start without a display (%1), and no running Nuvel "
                           "answers on the session bus")
                .arg(noDisplay));
        return 1;
    case Answer::failed:
        say((command.request == Request::quit || noDisplay.isEmpty())
                ? QStringLiteral("the running Nuvel did not answer: ") + instance.lastError()
                : QStringLiteral("cannot start without a display (%1), and Nuvel could not be "
                                 "reached on the session bus: %2")
                      .arg(noDisplay, instance.lastError()));
        return 1;
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("nuvel"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(platform::build::version));
    // The options first, while nothing of the window system exists.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.command) {
        print(stdout, parsed.end.out);
        print(stderr, parsed.end.err);
        return parsed.end.status;
    }
    const CommandLine &command = *parsed.command;

    platform::registerBusTypes();
    platform::returnLargeBlocksAtOnce();
    platform::chooseWindowSystem();
    const QString noDisplay = platform::missingDisplay();
    if (command.request == Request::quit || !noDisplay.isEmpty()) {
        const QCoreApplication core(argc, argv);
        return forwardOnly(command, noDisplay);
    }

    platform::drawInSoftwareOnly();
    platform::letDrawingThreadsEndSoon();
    QApplication::setStyle(new FlatStyle);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(appId);
    platform::nameWindowsAfterApp(appId);

    // Both questions travel while this copy makes its pieces, none of which shows
    // anything before it knows it is the only one.
    platform::TrayItem::askAhead();
    platform::SingleInstance instance(appId);
    instance.offerActions(applicationActions());
    instance.request();
    // Every service ends before the application does, and after everything that uses it.
    const platform::LinuxServices services;
    NuvelApp nuvel(services.services(), UpdateLookup::published());
    // Without a session bus this copy runs alone (the instance says so on stderr).
    if (instance.claim() == platform::SingleInstance::Claim::anotherRuns) {
        const bool reached = instance.forward(command.action()) == Answer::taken;
        if (!reached)
            say(QStringLiteral("the running Nuvel did not answer: ") + instance.lastError());
        else if (command.sayWhere)
            std::puts(command.request == Request::breathe
                          ? "Nuvel was already running; it has started a breath."
                      : command.request == Request::settings
                          ? "Nuvel was already running; it has opened its settings."
                          : "Nuvel was already running; it has shown its window.");
        return reached ? 0 : 1;
    }

    platform::quitOnTerminationSignals();
    QObject::connect(&instance, &platform::SingleInstance::activateRequested, &nuvel,
                     &NuvelApp::showMenuWindow);
    // Only offered actions arrive here.
    QObject::connect(&instance, &platform::SingleInstance::actionRequested, &nuvel,
                     [&nuvel](const QString &action) {
                         switch (CommandLine::requestFor(action).value_or(Request::run)) {
                         case Request::breathe:
                             nuvel.breathe();
                             break;
                         case Request::settings:
                             nuvel.openWindow(QStringLiteral("settings"));
                             break;
                         case Request::quit:
                             // After the reply has gone.
                             QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                             break;
                         case Request::run:
                             break;
                         }
                     });
    nuvel.launch();
    if (command.request == Request::breathe)
        QTimer::singleShot(0, &nuvel, &NuvelApp::breathe);
    else if (command.request == Request::settings)
        QTimer::singleShot(0, &nuvel, [&nuvel] { nuvel.openWindow(QStringLiteral("settings")); });
    if (command.sayWhere) {
        // After the launch's own turns of the main queue, when the shortcut's first
        // registrations have answered.
        QTimer::singleShot(500, &nuvel, [&nuvel] {
            const bool inTray = nuvel.trayIcon()->isVisible();
            std::puts(whereNuvelIs(nuvel.model(), inTray).toUtf8().constData());
            std::fflush(stdout);
        });
    }
    return app.exec();
}
