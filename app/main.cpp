#include "app/NuvelApp.h"
#include "app/NuvelAppWhere.h"
#include "app/UpdateCheck.h"
#include "platform/BuildInfo.h"
#include "platform/DrawingThreads.h"
#include "platform/FreedMemory.h"
#include "platform/LinuxServices.h"
#include "platform/SingleInstance.h"
#include "platform/SoftwareDrawing.h"
#include "platform/TerminationSignals.h"
#include "platform/TrayItem.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

namespace {
const QString breatheAction = QStringLiteral("breathe");
}

int main(int argc, char *argv[])
{
    platform::returnLargeBlocksAtOnce();
    platform::chooseWindowSystem();
    platform::drawInSoftwareOnly();
    platform::letDrawingThreadsEndSoon();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nuvel"));
    QApplication::setApplicationVersion(QString::fromUtf8(platform::build::version));
    QApplication::setDesktopFileName(QString::fromUtf8(platform::build::appId));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("One minute of slow breathing."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption breatheOption(
        breatheAction, QStringLiteral("Start a breath, or bring the running one forward."));
    parser.addOption(breatheOption);
    // For scripts/run.sh: say on stdout where Nuvel waits once it has started.
    QCommandLineOption sayWhereOption(QStringLiteral("say-where"));
    sayWhereOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(sayWhereOption);
    parser.process(app);
    const bool breathe = parser.isSet(breatheOption);
    const bool sayWhere = parser.isSet(sayWhereOption);

    // Both questions travel while this copy makes its pieces, none of which shows
    // anything before it knows it is the only one.
    platform::TrayItem::askAhead();
    platform::SingleInstance instance(QString::fromUtf8(platform::build::appId));
    instance.request();
    // Every service ends before the application does, and after everything that uses it.
    const platform::LinuxServices services;
    NuvelApp nuvel(services.services(), UpdateLookup::published());
    // Without a session bus this copy runs alone (the instance says so on stderr).
    if (instance.claim() == platform::SingleInstance::Claim::anotherRuns) {
        const bool reached =
            breathe ? instance.forwardAction(breatheAction) : instance.forwardActivate();
        if (!reached)
            std::fputs("nuvel: the running Nuvel did not answer\n", stderr);
        else if (sayWhere)
            std::puts(breathe ? "Nuvel was already running; it has started a breath."
                              : "Nuvel was already running; it has shown its window.");
        return reached ? 0 : 1;
    }

    platform::quitOnTerminationSignals();
    QObject::connect(&instance, &platform::SingleInstance::activateRequested, &nuvel,
                     &NuvelApp::showMenuWindow);
    QObject::connect(&instance, &platform::SingleInstance::actionRequested, &nuvel,
                     [&nuvel](const QString &action) {
                         if (action == breatheAction)
                             nuvel.breathe();
                     });
    nuvel.launch();
    if (breathe)
        QTimer::singleShot(0, &nuvel, &NuvelApp::breathe);
    if (sayWhere) {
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
