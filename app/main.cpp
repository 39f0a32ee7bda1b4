#include "app/BreathModel.h"
#include "app/NuvelApp.h"
#include "platform/BuildInfo.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

namespace {
const QString breatheAction = QStringLiteral("breathe");
}

int main(int argc, char *argv[])
{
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
    parser.process(app);
    const bool breathe = parser.isSet(breatheOption);

    platform::SingleInstance instance(QString::fromUtf8(platform::build::appId));
    if (!instance.claim()) {
        const bool reached =
            breathe ? instance.forwardAction(breatheAction) : instance.forwardActivate();
        if (!reached)
            std::fputs("nuvel: the running Nuvel did not answer\n", stderr);
        return reached ? 0 : 1;
    }

    platform::quitOnTerminationSignals();
    NuvelApp nuvel(BreathModel::shared());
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
    return app.exec();
}
