#include "app/core/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <array>
#include <utility>

namespace {

const QString breatheAction = QStringLiteral("breathe");
const QString settingsAction = QStringLiteral("settings");
const QString quitAction = QStringLiteral("quit");

} // namespace

QString CommandLine::action() const
{
    switch (request) {
    case Request::run:
        return {};
    case Request::breathe:
        return breatheAction;
    case Request::settings:
        return settingsAction;
    case Request::quit:
        return quitAction;
    }
    return {};
}

std::optional<CommandLine::Request> CommandLine::requestFor(const QString &action)
{
    for (const Request request : {Request::breathe, Request::settings, Request::quit})
        if (CommandLine{request}.action() == action)
            return request;
    return std::nullopt;
}

QStringList applicationActions()
{
    return {breatheAction, settingsAction, quitAction};
}

namespace {

// The parser names the program from the application object, which does not exist yet.
QString helpOf(const QCommandLineParser &parser)
{
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("nuvel"));
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("One minute of slow breathing."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which this parser, run
    // before Qt's, does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    parser.addOption(help);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOption(version);
    const std::array<std::pair<QCommandLineOption, CommandLine::Request>, 3> requests{{
        {QCommandLineOption(breatheAction,
                            QStringLiteral("Start a breath, or bring the running one forward.")),
         CommandLine::Request::breathe},
        {QCommandLineOption(settingsAction, QStringLiteral("Open the settings window.")),
         CommandLine::Request::settings},
        {QCommandLineOption(quitAction,
                            QStringLiteral("Ask the running Nuvel to quit (none is started).")),
         CommandLine::Request::quit},
    }};
    for (const auto &[option, request] : requests)
        parser.addOption(option);
    // For scripts/run.sh: say on stdout where Nuvel waits once it has started.
    QCommandLineOption sayWhere(QStringLiteral("say-where"));
    sayWhere.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(sayWhere);

    const auto badUsage = [&parser](const QString &why) {
        return ParsedCommandLine{
            std::nullopt,
            {QString(), QStringLiteral("nuvel: ") + why + QStringLiteral("\n\n") + helpOf(parser),
             1}};
    };
    if (!parser.parse(arguments))
        return badUsage(parser.errorText());
    if (parser.isSet(help))
        return {std::nullopt, {helpOf(parser), QString(), 0}};
    if (parser.isSet(version))
        return {std::nullopt,
                {QCoreApplication::applicationName() + u' ' +
                     QCoreApplication::applicationVersion() + u'\n',
                 QString(), 0}};
    if (!parser.positionalArguments().isEmpty())
        return badUsage(
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().front()));

    CommandLine command;
    command.sayWhere = parser.isSet(sayWhere);
    int asked = 0;
    for (const auto &[option, request] : requests) {
        if (parser.isSet(option)) {
            command.request = request;
            ++asked;
        }
    }
    if (asked > 1)
        return badUsage(QStringLiteral("--breathe, --settings and --quit go one at a time."));
    return {command, {}};
}
